// The checks of a plural rule that the checker and the PO converter make
// before a catalogue may carry it: that it parses within the reader's
// limits, that its nplurals is one the catalogue holds, that it never
// divides by zero and never gives a form past nplurals (tried for every n
// from 0 to 1,000,000 and for large ones), and which forms it gives
// seldom; and the rule without its blanks, where it must be shortened.
#include "plural_rules.h"

#include "../catalogue/nls_core.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool compact_plural_rule(const char *rule, char *compact, size_t size)
{
    size_t used = 0;
    for (const char *p = rule; *p; p++)
        if (*p != ' ' && *p != '\t') {
            if (used + 1 >= size)
                return false;
            compact[used++] = *p;
        }
    compact[used] = 0;
    int forms = 0, compact_forms = 0;
    for (unsigned long n = 0; n <= 1000; n++)
        if (nls_plural_rule(rule, n, &forms) != nls_plural_rule(compact, n, &compact_forms) || forms != compact_forms)
            return false;
    return true;
}

// The large numbers a rule is tried with beside 0 to 1,000,000.
static const unsigned long large_numbers[] = {
    1000001ul, 1000000000ul, 2147483647ul, 2147483648ul, 4294967295ul, (unsigned long)-1,
#if ULONG_MAX > 0xFFFFFFFFul
    4294967296ul, 1000000000000ul, 9223372036854775807ul,
#endif
};

// The rule's value for n from 0 to 1,000,000 and the large numbers: visit(n,
// form) for each (-1 where it divides by zero), until it returns false.
// False when the rule does not compile.
template <typename Visit> static bool each_form(const char *rule, Visit visit)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return false;
    auto form_for = [&](unsigned long n) {
        unsigned long value;
        return !nls_rule_value(&compiled, n, &value) ? -1 : value > 1000 ? 1000 : (int)value;
    };
    for (unsigned long n = 0; n <= 1000000ul; n++)
        if (!visit(n, form_for(n)))
            return true;
    for (unsigned long n : large_numbers)
        if (!visit(n, form_for(n)))
            return true;
    return true;
}

bool rule_gives_form_rarely(const char *rule, int form)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return false;
    unsigned count = 0;
    for (unsigned long n = 0; n <= 1000 && count < 5; n++)
        count += nls_rule_run(&compiled, n) == form;
    return count < 5;
}


bool rule_gives_form_seldom_in(const char *rule, int form, unsigned long min, unsigned long max)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return false;
    unsigned count = 0;
    for (unsigned long n = min; count < 2; n++) {
        count += nls_rule_run(&compiled, n) == form;
        if (n == max)
            break;
    }
    return count < 2;
}

const char *plural_rule_refused(const char *rule, int *forms, char *why, size_t size)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    nls_rule_fault fault;
    *forms = 0;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled, &fault)) {
        if (fault == nls_rule_fault::depth)
            snprintf(why, size, "nests deeper than the %d levels of parentheses the reader reads", NLS_RULE_DEPTH_MAX);
        else if (fault == nls_rule_fault::length)
            snprintf(why, size, "needs more than the %d operations the reader reads", NLS_RULE_OPS_MAX);
        else
            snprintf(why, size, "does not parse");
        return why;
    }
    // nplurals is a number (the compiler took nothing else).
    const char *count = strstr(rule, "nplurals");
    count += strcspn(count, "0123456789");
    unsigned long nplurals = strtoul(count, NULL, 10);
    if (nplurals < 1 || nplurals > NLS_PLURAL_FORMS_MAX) {
        snprintf(why, size, "has nplurals=%lu, and a plural message here has 1 to %d forms", nplurals,
                 NLS_PLURAL_FORMS_MAX);
        return why;
    }
    *forms = (int)nplurals;
    const char *refused = NULL;
    each_form(rule, [&](unsigned long n, int form) {
        if (form < 0)
            snprintf(why, size, "divides by zero for n = %lu", n);
        else if (form >= (int)nplurals)
            snprintf(why, size, "gives form %d for n = %lu, and nplurals is %lu", form + 1, n, nplurals);
        else
            return true;
        refused = why;
        return false;
    });
    return refused;
}
