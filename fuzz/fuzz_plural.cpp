// The plural rule evaluator on arbitrary text, and nls_plural on a block that
// holds it as its rule: no crash, no read past the text, no division by
// zero (UndefinedBehaviorSanitizer stops on one), a form within the rule's
// nplurals, the same form from the rule compiled once, and a lookup that
// returns a form or one of the defaults.
#include "files.h"

#include "morvelc/nls_container.h"
#include "nls_core.h"
#include "nls_plural.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> rule(data, data + size);
    rule.push_back(0);
    static const unsigned long ns[] = {0, 1, 2, 5, 11, 22, 101, 1000000, ~0ul};
    // As many operations as the rule has characters, and one, but never more
    // than a rule may have: what a loaded block's index gives it.
    std::vector<nls_rule_op> code(std::min(size + 1, (size_t)NLS_RULE_OPS_MAX));
    nls_rule compiled;
    nls_rule_compile(rule.data(), code.data(), (unsigned)code.size(), &compiled);
    for (unsigned long n : ns) {
        int forms = -1;
        int form = nls_plural_rule(rule.data(), n, &forms);
        FUZZ_CHECK(form >= -1 && form < NLS_PLURAL_FORMS_MAX);
        FUZZ_CHECK(form < 0 || (forms >= 1 && form < forms));
        FUZZ_CHECK(nls_rule_run(&compiled, n) == form);
    }
    if (size > 250 || memchr(data, 0, size))
        return 0;
    // The rule as a block's message 255,255, beside six forms.
    std::vector<unsigned char> block;
    auto record = [&block](unsigned id, const char *text, size_t length) {
        unsigned total = (unsigned)length + 5;
        const unsigned char header[4] = {(unsigned char)total, (unsigned char)(total >> 8), (unsigned char)id,
                                         (unsigned char)(id >> 8)};
        block.insert(block.end(), header, header + 4);
        block.insert(block.end(), text, text + length);
        block.push_back(0);
    };
    static const char *const forms[] = {"%lu zero", "%lu one", "%lu two", "%lu three", "%d four", "%lu five"};
    for (unsigned k = 0; k < 6; k++)
        record(0x0110 + k, forms[k], strlen(forms[k]));
    record(NLS_PLURAL_RULE, rule.data(), size);
    block.insert(block.end(), 4, 0);
    nls_messages = block.data();
    nls_messages_length = (uint32_t)block.size();
    const char *one = "%lu one", *many = "%lu many";
    for (unsigned long n : ns) {
        const char *text = nls_plural(0x0110, one, many, n);
        bool from_block = text >= (const char *)block.data() && text < (const char *)block.data() + block.size();
        FUZZ_CHECK(text == one || text == many || from_block);
        FUZZ_CHECK(!from_block || strcmp(text, "%d four") != 0);  // its conversion differs
    }
    nls_messages = nullptr;
    nls_messages_length = 0;
    return 0;
}
