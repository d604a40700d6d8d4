// Plural forms: the language's rule, in the Plural-Forms syntax of PO files
// ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 ||
// n%100>=20) ? 1 : 2);"), is the text of message NLS_PLURAL_RULE; the forms
// of a plural message are the messages at its id and the numbers behind it.
// The rule is read and evaluated in one pass over its text, with no storage
// but the stack, a bounded depth, and no division by zero: a rule that would
// divide by zero for n, or that does not parse, counts as absent. The same
// reading also compiles a rule, once, into a list of operations that
// nls_rule_run evaluates for each n with the same results: what a loaded
// block's index keeps, so that no lookup parses the rule again.
#include "nls_core.h"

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
    nls_rule_op *code;  // where the operations go, when compiling
    unsigned count, capacity;
};

// Appends an operation (when compiling); its place.
unsigned emit(rule_reader *r, nls_rule_code op, unsigned long value = 0)
{
    if (!r->code)
        return 0;
    if (r->count >= r->capacity) {
        r->failed = true;
        return 0;
    }
    r->code[r->count].op = (uint8_t)op;
    r->code[r->count].jump = 0;
    r->code[r->count].value = value;
    return r->count++;
}

// A jump emitted at from goes to the next operation emitted.
void land(rule_reader *r, unsigned from)
{
    if (r->code && from < r->count)
        r->code[from].jump = (uint16_t)r->count;
}

enum { DEPTH_MAX = 64 };

void skip_blanks(rule_reader *r)
{
    while (*r->p == ' ' || *r->p == '\t' || *r->p == '\n' || *r->p == '\r')
        r->p++;
}

bool take(rule_reader *r, const char *token)
{
    skip_blanks(r);
    // Compared a character at a time: most tries fail on the first.
    size_t length = 0;
    while (token[length] && r->p[length] == token[length])
        length++;
    if (token[length])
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
        emit(r, nls_rule_code::logical_not);
    } else if (*r->p == 'n' && !((r->p[1] >= 'a' && r->p[1] <= 'z') || (r->p[1] >= 'A' && r->p[1] <= 'Z') ||
                                 (r->p[1] >= '0' && r->p[1] <= '9') || r->p[1] == '_')) {
        r->p++;
        value = r->n;
        emit(r, nls_rule_code::push_n);
    } else if (*r->p >= '0' && *r->p <= '9') {
        for (; *r->p >= '0' && *r->p <= '9'; r->p++) {
            unsigned long digit = (unsigned long)(*r->p - '0');
            if (value > (~0ul - digit) / 10) {
                r->failed = true;  // a number that does not fit
                return 0;
            }
            value = value * 10 + digit;
        }
        emit(r, nls_rule_code::push, value);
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
        emit(r, op == '*' ? nls_rule_code::multiply : op == '/' ? nls_rule_code::divide : nls_rule_code::remainder);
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
            value += product(r, evaluate), emit(r, nls_rule_code::add);
        else if (take(r, "-"))
            value -= product(r, evaluate), emit(r, nls_rule_code::subtract);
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
            value = value <= sum(r, evaluate), emit(r, nls_rule_code::less_equal);
        else if (take(r, ">="))
            value = value >= sum(r, evaluate), emit(r, nls_rule_code::greater_equal);
        else if (take(r, "<"))
            value = value < sum(r, evaluate), emit(r, nls_rule_code::less);
        else if (take(r, ">"))
            value = value > sum(r, evaluate), emit(r, nls_rule_code::greater);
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
            value = value == comparison(r, evaluate), emit(r, nls_rule_code::equal);
        else if (take(r, "!="))
            value = value != comparison(r, evaluate), emit(r, nls_rule_code::not_equal);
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
        unsigned jump = emit(r, nls_rule_code::and_jump);
        unsigned long right = equality(r, evaluate && value);
        emit(r, nls_rule_code::truth);
        land(r, jump);
        value = value && right;
    }
    return value;
}

unsigned long disjunction(rule_reader *r, bool evaluate)
{
    unsigned long value = conjunction(r, evaluate);
    while (!r->failed && take(r, "||")) {
        unsigned jump = emit(r, nls_rule_code::or_jump);
        unsigned long right = conjunction(r, evaluate && !value);
        emit(r, nls_rule_code::truth);
        land(r, jump);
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
        unsigned to_no = emit(r, nls_rule_code::else_jump);
        unsigned long yes = conditional(r, evaluate && condition);
        if (!take(r, ":"))
            r->failed = true;
        unsigned to_end = emit(r, nls_rule_code::jump);
        land(r, to_no);
        unsigned long no = r->failed ? 0 : conditional(r, evaluate && !condition);
        land(r, to_end);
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

static unsigned long rule_parses;  // for the tests: how often a rule's text was read

int nls_plural_rule(const char *rule, unsigned long n, int *forms)
{
    __atomic_add_fetch(&rule_parses, 1, __ATOMIC_RELAXED);
    rule_reader r = {rule, n, 0, false, nullptr, 0, 0};
    if (!take_key(&r, "nplurals"))
        return -1;
    // nplurals is a number: the count of forms, the same for every n.
    skip_blanks(&r);
    if (*r.p < '0' || *r.p > '9')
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

unsigned long nls_rule_parse_count(void) { return __atomic_load_n(&rule_parses, __ATOMIC_RELAXED); }

bool nls_rule_compile(const char *rule, nls_rule_op *code, unsigned capacity, nls_rule *compiled)
{
    __atomic_add_fetch(&rule_parses, 1, __ATOMIC_RELAXED);
    compiled->code = code;
    compiled->count = 0;
    compiled->plural = 0;
    // Read as nls_plural_rule reads it, nothing evaluated: the operations of
    // nplurals' value, then those of plural's.
    rule_reader r = {rule, 0, 0, false, code, 0, capacity};
    if (!take_key(&r, "nplurals"))
        return false;
    skip_blanks(&r);
    if (*r.p < '0' || *r.p > '9')
        return false;
    primary(&r, false);
    unsigned plural = r.count;
    if (r.failed || !take(&r, ";") || !take_key(&r, "plural"))
        return false;
    conditional(&r, false);
    take(&r, ";");
    skip_blanks(&r);
    if (r.failed || *r.p || !r.count || plural == r.count)
        return false;
    compiled->plural = (uint16_t)plural;
    compiled->count = (uint16_t)r.count;
    return true;
}

// Runs the operations [from, to); false on a division by zero.
static bool run(const nls_rule_op *code, unsigned from, unsigned to, unsigned long n, unsigned long *result)
{
    // Each level of the grammar keeps at most one value while it reads the
    // next, and the reading is at most DEPTH_MAX levels deep.
    unsigned long stack[(DEPTH_MAX + 2) * 8];
    unsigned top = 0;
    for (unsigned i = from; i < to;) {
        const nls_rule_op *op = &code[i++];
        unsigned long right;
        switch ((nls_rule_code)op->op) {
        case nls_rule_code::push_n: stack[top++] = n; break;
        case nls_rule_code::push: stack[top++] = op->value; break;
        case nls_rule_code::logical_not: stack[top - 1] = !stack[top - 1]; break;
        case nls_rule_code::truth: stack[top - 1] = stack[top - 1] != 0; break;
        case nls_rule_code::and_jump:
            if (!stack[top - 1])
                i = op->jump;
            else
                top--;
            break;
        case nls_rule_code::or_jump:
            if (stack[top - 1]) {
                stack[top - 1] = 1;
                i = op->jump;
            } else {
                top--;
            }
            break;
        case nls_rule_code::else_jump:
            if (!stack[--top])
                i = op->jump;
            break;
        case nls_rule_code::jump: i = op->jump; break;
        default:
            right = stack[--top];
            unsigned long &left = stack[top - 1];
            switch ((nls_rule_code)op->op) {
            case nls_rule_code::multiply: left *= right; break;
            case nls_rule_code::divide:
            case nls_rule_code::remainder:
                if (right == 0)
                    return false;  // no division by zero
                left = (nls_rule_code)op->op == nls_rule_code::divide ? left / right : left % right;
                break;
            case nls_rule_code::add: left += right; break;
            case nls_rule_code::subtract: left -= right; break;
            case nls_rule_code::less: left = left < right; break;
            case nls_rule_code::greater: left = left > right; break;
            case nls_rule_code::less_equal: left = left <= right; break;
            case nls_rule_code::greater_equal: left = left >= right; break;
            case nls_rule_code::equal: left = left == right; break;
            default: left = left != right; break;
            }
        }
    }
    *result = stack[0];
    return true;
}

int nls_rule_run(const nls_rule *rule, unsigned long n)
{
    unsigned long count, form;
    if (!rule->count || !run(rule->code, 0, rule->plural, n, &count) || count < 1 || count > NLS_PLURAL_FORMS_MAX ||
        !run(rule->code, rule->plural, rule->count, n, &form) || form >= count)
        return -1;
    return (int)form;
}

const char *nls_plural_form_text(unsigned id, const char *singular, const char *plural, unsigned long n,
                                 bool numbered_allowed, int *numbered)
{
    const char *fallback = n == 1 ? singular : plural;
    if (numbered)
        *numbered = -1;
    int form = nls_loaded_plural_form(n);
    // The forms stay within the id's set: a number past 255 would be another set's.
    if (form < 0 || (id & 0xFF) + (unsigned)form > 0xFF)
        return fallback;
    // Checked as nls_format checks: the form takes the arguments of the defaults.
    return nls_checked_lookup(id + (unsigned)form, fallback, singular, numbered_allowed, numbered);
}

const char *nls_plural(unsigned id, const char *singular, const char *plural, unsigned long n)
{
    return nls_plural_form_text(id, singular, plural, n, nls_printf_numbers_arguments);
}
