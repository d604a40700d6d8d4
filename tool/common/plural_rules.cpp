// The checks of a plural rule that the checker and the PO converter make
// before a catalogue may carry it: that it parses within the reader's
// limits, that its nplurals is one the catalogue holds, that it never
// divides by zero and never gives a form past nplurals (tried over the
// window its structure gives, else for every n from 0 to 1,000,000 and for
// large ones), and which forms it gives seldom; and the rule without its
// blanks, where it must be shortened.
#include "plural_rules.h"

#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_plural.h"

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

// Every n from 0 to WINDOW_MAX, then the large numbers, is the trial of a
// rule whose structure does not give its values.
static const unsigned long WINDOW_MAX = 1000000ul;
// The large numbers a rule is tried with beside 0 to 1,000,000.
static const unsigned long large_numbers[] = {
    1000001ul, 1000000000ul, 2147483647ul, 2147483648ul, 4294967295ul, (unsigned long)-1,
#if ULONG_MAX > 0xFFFFFFFFul
    4294967296ul, 1000000000000ul, 9223372036854775807ul,
#endif
};

// The rule read as the reader reads it, into storage of these checks' own:
// false when it does not compile (fault says why).
static bool compiled_rule(const char *rule, nls_rule *compiled, nls_rule_fault *fault = nullptr)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    return nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, compiled, fault);
}

static unsigned long greatest_divisor(unsigned long a, unsigned long b)
{
    while (b) {
        unsigned long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool plural_rule_window(const nls_rule *compiled, unsigned long *last, unsigned long *period_out)
{
    const nls_rule_op *code = compiled->code;
    bool landing[NLS_RULE_OPS_MAX + 1] = {};
    for (unsigned i = compiled->plural; i < compiled->count; i++)
        if (code[i].jump)
            landing[code[i].jump] = true;
    // Where n is read only as n % K or compared with a constant, the rule is
    // a function of those values alone: the same for n and n + period once n
    // is past the largest constant compared with it, where period is the
    // least common multiple of the K.
    unsigned long threshold = 0, period = 1;
    auto op_at = [&](unsigned i) { return i < compiled->count ? (nls_rule_code)code[i].op : nls_rule_code::push_n; };
    auto compares = [](nls_rule_code op) { return op >= nls_rule_code::less && op <= nls_rule_code::not_equal; };
    for (unsigned i = compiled->plural; i < compiled->count; i++) {
        if (op_at(i) != nls_rule_code::push_n)
            continue;
        nls_rule_code next = op_at(i + 1);
        unsigned long value;
        if (next == nls_rule_code::push && (op_at(i + 2) == nls_rule_code::remainder || compares(op_at(i + 2)))) {
            // n OP K: n is taken off at once whatever jumped to K or to OP.
            value = code[i + 1].value;
            next = op_at(i + 2);
        } else if (compares(next) && i > compiled->plural && op_at(i - 1) == nls_rule_code::push && !landing[i]) {
            // K OP n, where nothing jumps to n with another value below it.
            value = code[i - 1].value;
        } else {
            return false;
        }
        if (next == nls_rule_code::remainder) {
            if (value == 0)
                continue;  // divides by zero for every n: n = 0 shows it
            unsigned long g = greatest_divisor(period, value);
            if (period / g > WINDOW_MAX / value)
                return false;
            period = period / g * value;
        } else if (value > threshold) {
            threshold = value;
        }
    }
    if (threshold >= WINDOW_MAX || period > WINDOW_MAX - threshold)
        return false;
    *last = threshold + period;
    if (period_out)
        *period_out = period;
    return true;
}

// The rule's value for n from 0 to 1,000,000 and the large numbers, or, by
// its window, for the numbers that show every value it takes: visit(n,
// form) for each (-1 where it divides by zero), until it returns false.
template <typename Visit> static void each_form(const nls_rule *compiled, rule_trial trial, Visit visit)
{
    auto form_for = [&](unsigned long n) {
        unsigned long value;
        return !nls_rule_value(compiled, n, &value) ? -1 : value > 1000 ? 1000 : (int)value;
    };
    unsigned long last = WINDOW_MAX;
    // A first fault past the window would have a twin a period before it.
    bool windowed = trial == rule_trial::window && plural_rule_window(compiled, &last);
    for (unsigned long n = 0; n <= last; n++)
        if (!visit(n, form_for(n)))
            return;
    if (windowed)
        return;
    for (unsigned long n : large_numbers)
        if (!visit(n, form_for(n)))
            return;
}

bool rule_gives_form_seldom(const char *rule, int form, const unsigned long *range, bool *unjudged)
{
    if (unjudged)
        *unjudged = false;
    nls_rule compiled;
    if (!compiled_rule(rule, &compiled))
        return false;
    // Without a range, fewer than five of 0 to 1,000; within one, at most one of its numbers.
    unsigned long first = range ? range[0] : 0, last = range ? range[1] : 1000;
    unsigned enough = range ? 2 : 5, count = 0;
    auto count_over = [&](unsigned long from, unsigned long to) {
        for (unsigned long n = from; count < enough && from <= to; n++) {
            count += nls_rule_run(&compiled, n) == form;
            if (n == to)
                break;
        }
    };
    unsigned long window_last, period;
    if (range && first <= last && plural_rule_window(&compiled, &window_last, &period)) {
        // Past the threshold the rule repeats every period: two periods show
        // each form it gives there twice, where the range holds them.
        unsigned long threshold = window_last - period;
        if (first <= threshold)
            count_over(first, last < threshold ? last : threshold);
        unsigned long start = first > threshold ? first : threshold + 1;
        if (start <= last)
            count_over(start, last - start >= 2 * period - 1 ? start + (2 * period - 1) : last);
    } else if (range && last - first > RANGE_JUDGED_MAX) {
        if (unjudged)
            *unjudged = true;
        return false;
    } else {
        count_over(first, last);
    }
    return count < enough;
}

// The answer for the last rule tried, kept by its text: every source of a
// language in a run has the same rule.
struct rule_answer {
    char rule[1024];
    rule_trial trial;
    int forms;
    bool refused;
    char why[256];
};
static rule_answer last_answer;

static const char *refused_anew(const char *rule, int *forms, char *why, size_t size, rule_trial trial);

const char *plural_rule_refused(const char *rule, int *forms, char *why, size_t size, rule_trial trial)
{
    rule_answer *a = &last_answer;
    bool kept = strlen(rule) < sizeof a->rule;
    if (kept && a->rule[0] && a->trial == trial && !strcmp(a->rule, rule) && strlen(a->why) < size) {
        *forms = a->forms;
        if (!a->refused)
            return NULL;
        memcpy(why, a->why, strlen(a->why) + 1);
        return why;
    }
    const char *refused = refused_anew(rule, forms, why, size, trial);
    if (kept && (!refused || strlen(why) < sizeof a->why)) {
        memcpy(a->rule, rule, strlen(rule) + 1);
        a->trial = trial;
        a->forms = *forms;
        a->refused = refused != NULL;
        memcpy(a->why, refused ? why : "", refused ? strlen(why) + 1 : 1);
    }
    return refused;
}

static const char *refused_anew(const char *rule, int *forms, char *why, size_t size, rule_trial trial)
{
    nls_rule compiled;
    nls_rule_fault fault;
    *forms = 0;
    if (!compiled_rule(rule, &compiled, &fault)) {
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
    each_form(&compiled, trial, [&](unsigned long n, int form) {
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
