// Plural forms: the language's rule, in the Plural-Forms syntax of PO files
// ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 ||
// n%100>=20) ? 1 : 2);"), is the text of message NLS_PLURAL_RULE; the forms
// of a plural message are the messages at its id and the numbers behind it.
// The rule is read and evaluated in one pass over its text, with no storage
// but the stack, a bounded depth, and no division by zero: a rule that would
// divide by zero for n, or that does not parse, counts as absent.
#include "nls_internal.h"

#include <string.h>

namespace {

// The rule's C expression: ?: || && == != < > <= >= + - * / % ! ( ) n and
// decimal numbers, with C's precedence, in unsigned long arithmetic as the
// gettext tools evaluate it. When evaluate is false (a branch not taken)
// the text is only read.
struct rule_reader {
    const char *p;
    unsigned long n;
    int depth;
    bool failed;
};

enum { DEPTH_MAX = 64 };

void skip_blanks(rule_reader *r)
{
    while (*r->p == ' ' || *r->p == '\t' || *r->p == '\n' || *r->p == '\r')
        r->p++;
}

bool take(rule_reader *r, const char *token)
{
    skip_blanks(r);
    size_t length = strlen(token);
    if (strncmp(r->p, token, length) != 0)
        return false;
    // "=" must not take the first half of "==", nor "<" of "<=", nor "|" of "||".
    if (length == 1 && (token[0] == '<' || token[0] == '>' || token[0] == '!' || token[0] == '=') && r->p[1] == '=')
        return false;
    r->p += length;
    return true;
}

unsigned long conditional(rule_reader *r, bool evaluate);

unsigned long primary(rule_reader *r, bool evaluate)
{
    skip_blanks(r);
    if (++r->depth > DEPTH_MAX) {
        r->failed = true;
        return 0;
    }
    unsigned long value = 0;
    if (take(r, "(")) {
        value = conditional(r, evaluate);
        if (!take(r, ")"))
            r->failed = true;
    } else if (take(r, "!")) {
        value = !primary(r, evaluate);
    } else if (*r->p == 'n' && !((r->p[1] >= 'a' && r->p[1] <= 'z') || (r->p[1] >= 'A' && r->p[1] <= 'Z') ||
                                 (r->p[1] >= '0' && r->p[1] <= '9') || r->p[1] == '_')) {
        r->p++;
        value = r->n;
    } else if (*r->p >= '0' && *r->p <= '9') {
        for (; *r->p >= '0' && *r->p <= '9'; r->p++) {
            unsigned long digit = (unsigned long)(*r->p - '0');
            if (value > (~0ul - digit) / 10) {
                r->failed = true;  // a number that does not fit
                return 0;
            }
            value = value * 10 + digit;
        }
    } else {
        r->failed = true;
    }
    r->depth--;
    return value;
}

unsigned long product(rule_reader *r, bool evaluate)
{
    unsigned long value = primary(r, evaluate);
    while (!r->failed) {
        char op = take(r, "*") ? '*' : take(r, "/") ? '/' : take(r, "%") ? '%' : 0;
        if (!op)
            break;
        unsigned long right = primary(r, evaluate);
        if (!evaluate)
            continue;
        if (op == '*') {
            value *= right;
        } else if (right == 0) {
            r->failed = true;  // no division by zero
        } else {
            value = op == '/' ? value / right : value % right;
        }
    }
    return value;
}

unsigned long sum(rule_reader *r, bool evaluate)
{
    unsigned long value = product(r, evaluate);
    while (!r->failed) {
        if (take(r, "+"))
            value += product(r, evaluate);
        else if (take(r, "-"))
            value -= product(r, evaluate);
        else
            break;
    }
    return value;
}

unsigned long comparison(rule_reader *r, bool evaluate)
{
    unsigned long value = sum(r, evaluate);
    while (!r->failed) {
        if (take(r, "<="))
            value = value <= sum(r, evaluate);
        else if (take(r, ">="))
            value = value >= sum(r, evaluate);
        else if (take(r, "<"))
            value = value < sum(r, evaluate);
        else if (take(r, ">"))
            value = value > sum(r, evaluate);
        else
            break;
    }
    return value;
}

unsigned long equality(rule_reader *r, bool evaluate)
{
    unsigned long value = comparison(r, evaluate);
    while (!r->failed) {
        if (take(r, "=="))
            value = value == comparison(r, evaluate);
        else if (take(r, "!="))
            value = value != comparison(r, evaluate);
        else
            break;
    }
    return value;
}

unsigned long conjunction(rule_reader *r, bool evaluate)
{
    unsigned long value = equality(r, evaluate);
    while (!r->failed && take(r, "&&")) {
        // The right side is read always, evaluated only when it counts.
        unsigned long right = equality(r, evaluate && value);
        value = value && right;
    }
    return value;
}

unsigned long disjunction(rule_reader *r, bool evaluate)
{
    unsigned long value = conjunction(r, evaluate);
    while (!r->failed && take(r, "||")) {
        unsigned long right = conjunction(r, evaluate && !value);
        value = value || right;
    }
    return value;
}

unsigned long conditional(rule_reader *r, bool evaluate)
{
    if (++r->depth > DEPTH_MAX) {
        r->failed = true;
        return 0;
    }
    unsigned long condition = disjunction(r, evaluate);
    unsigned long value = condition;
    if (!r->failed && take(r, "?")) {
        unsigned long yes = conditional(r, evaluate && condition);
        if (!take(r, ":"))
            r->failed = true;
        unsigned long no = r->failed ? 0 : conditional(r, evaluate && !condition);
        value = condition ? yes : no;
    }
    r->depth--;
    return value;
}

// "name=" at the reader's place.
bool take_key(rule_reader *r, const char *name)
{
    return take(r, name) && take(r, "=");
}

}  // namespace

int nls_plural_rule(const char *rule, unsigned long n, int *forms)
{
    rule_reader r = {rule, n, 0, false};
    if (!take_key(&r, "nplurals"))
        return -1;
    unsigned long count = primary(&r, true);
    if (r.failed || count < 1 || count > NLS_PLURAL_FORMS_MAX || !take(&r, ";") || !take_key(&r, "plural"))
        return -1;
    unsigned long form = conditional(&r, true);
    take(&r, ";");
    skip_blanks(&r);
    if (r.failed || *r.p || form >= count)
        return -1;
    if (forms)
        *forms = (int)count;
    return (int)form;
}

const char *nls_plural(unsigned id, const char *singular, const char *plural, unsigned long n)
{
    const char *fallback = n == 1 ? singular : plural;
    const char *rule = nls_text(NLS_PLURAL_RULE, NULL);
    if (!rule)
        return fallback;
    int form = nls_plural_rule(rule, n, NULL);
    // The forms stay within the id's set: a number past 255 would be another set's.
    if (form < 0 || (id & 0xFF) + (unsigned)form > 0xFF)
        return fallback;
    const char *text = nls_text(id + (unsigned)form, NULL);
    if (!text)
        return fallback;
    // Checked as nls_format checks: the form takes the arguments of the defaults.
    nls_format_parse wanted, found;
    nls_parse_format(text, &found);
    nls_parse_format(singular, &wanted);
    if (found.error != nls_format_error::none || wanted.error != nls_format_error::none || wanted.count != found.count ||
        memcmp(wanted.types, found.types, (size_t)found.count) != 0)
        return fallback;
    return text;
}
