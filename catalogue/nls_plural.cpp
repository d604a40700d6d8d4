// Plural forms: the language's rule, in the Plural-Forms syntax of PO files
// ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 ||
// n%100>=20) ? 1 : 2);"), is the text of message NLS_PLURAL_RULE; the forms
// of a plural message are the messages at its id and the numbers behind it.
// The rule is read once into a list of operations (at most
// NLS_RULE_OPS_MAX, with a bounded depth) that nls_rule_run evaluates for
// each n, with no division by zero: a rule that would divide by zero for n,
// or that does not parse, counts as absent. A loaded block's index keeps
// the operations, so that no lookup reads the rule again; without an index
// each call reads it into the stack.
#include "nls_core.h"
#include "nls_format.h"
#include "nls_printer.h"
#include "nls_plural.h"

#include <string.h>

namespace {

// The rule's C expression: ?: || && == != < > <= >= + - * / % ! ( ) n and
// decimal numbers, with C's precedence, in unsigned long arithmetic as the
// gettext tools evaluate it, read into a list of operations for a stack
// machine (run below).
struct rule_reader {
    const char *p;
    int depth;
    bool failed;
    nls_rule_fault fault;  // a limit that made it fail
    nls_rule_op *code;  // where the operations go
    unsigned count, capacity;
};

// Appends an operation; its place.
unsigned emit(rule_reader *r, nls_rule_code op, unsigned long value = 0)
{
    if (r->count >= r->capacity) {
        r->failed = true;
        r->fault = nls_rule_fault::length;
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
    if (from < r->count)
        r->code[from].jump = (uint16_t)r->count;
}

enum { DEPTH_MAX = NLS_RULE_DEPTH_MAX * 2 + 2 };  // a level of parentheses reads two deeper, the whole rule two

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

void conditional(rule_reader *r);

void primary(rule_reader *r)
{
    skip_blanks(r);
    if (++r->depth > DEPTH_MAX) {
        r->failed = true;
        r->fault = nls_rule_fault::depth;
        return;
    }
    if (take(r, "(")) {
        conditional(r);
        if (!take(r, ")"))
            r->failed = true;
    } else if (take(r, "!")) {
        primary(r);
        emit(r, nls_rule_code::logical_not);
    } else if (*r->p == 'n' && !((r->p[1] >= 'a' && r->p[1] <= 'z') || (r->p[1] >= 'A' && r->p[1] <= 'Z') ||
                                 (r->p[1] >= '0' && r->p[1] <= '9') || r->p[1] == '_')) {
        r->p++;
        emit(r, nls_rule_code::push_n);
    } else if (*r->p >= '0' && *r->p <= '9') {
        unsigned long value = 0;
        for (; *r->p >= '0' && *r->p <= '9'; r->p++) {
            unsigned long digit = (unsigned long)(*r->p - '0');
            if (value > (~0ul - digit) / 10) {
                r->failed = true;  // a number that does not fit
                return;
            }
            value = value * 10 + digit;
        }
        emit(r, nls_rule_code::push, value);
    } else {
        r->failed = true;
    }
    r->depth--;
}

// One level of binary operators: the next level's operand, then any number
// of an operator of this level and another operand. The tokens are kept in
// the table itself (no pointers: nothing for the loader to relocate).
struct level {
    char token[3];
    nls_rule_code op;
};

void binary(rule_reader *r, void (*operand)(rule_reader *), const level *operators, unsigned count)
{
    operand(r);
    while (!r->failed) {
        unsigned i = 0;
        while (i < count && !take(r, operators[i].token))
            i++;
        if (i == count)
            break;
        operand(r);
        emit(r, operators[i].op);
    }
}

const level products[] = {{"*", nls_rule_code::multiply}, {"/", nls_rule_code::divide}, {"%", nls_rule_code::remainder}};
const level sums[] = {{"+", nls_rule_code::add}, {"-", nls_rule_code::subtract}};
// "<=" before "<": the longer token first.
const level comparisons[] = {{"<=", nls_rule_code::less_equal},
                             {">=", nls_rule_code::greater_equal},
                             {"<", nls_rule_code::less},
                             {">", nls_rule_code::greater}};
const level equalities[] = {{"==", nls_rule_code::equal}, {"!=", nls_rule_code::not_equal}};

// The same for a table of a level's operators, its size taken from it.
template <unsigned count> void binary(rule_reader *r, void (*operand)(rule_reader *), const level (&operators)[count])
{
    binary(r, operand, operators, count);
}

void product(rule_reader *r) { binary(r, primary, products); }
void sum(rule_reader *r) { binary(r, product, sums); }
void comparison(rule_reader *r) { binary(r, sum, comparisons); }
void equality(rule_reader *r) { binary(r, comparison, equalities); }

// && and ||: the right side is evaluated only when it counts.
void logical(rule_reader *r, void (*operand)(rule_reader *), const char *token, nls_rule_code jump_op)
{
    operand(r);
    while (!r->failed && take(r, token)) {
        unsigned jump = emit(r, jump_op);
        operand(r);
        emit(r, nls_rule_code::truth);
        land(r, jump);
    }
}

void conjunction(rule_reader *r) { logical(r, equality, "&&", nls_rule_code::and_jump); }

void disjunction(rule_reader *r) { logical(r, conjunction, "||", nls_rule_code::or_jump); }

void conditional(rule_reader *r)
{
    if (++r->depth > DEPTH_MAX) {
        r->failed = true;
        r->fault = nls_rule_fault::depth;
        return;
    }
    disjunction(r);
    if (!r->failed && take(r, "?")) {
        unsigned to_no = emit(r, nls_rule_code::else_jump);
        conditional(r);
        if (!take(r, ":"))
            r->failed = true;
        unsigned to_end = emit(r, nls_rule_code::jump);
        land(r, to_no);
        if (!r->failed)
            conditional(r);
        land(r, to_end);
    }
    r->depth--;
}

// "name=" at the reader's place.
bool take_key(rule_reader *r, const char *name)
{
    return take(r, name) && take(r, "=");
}

}  // namespace

static unsigned long rule_parses;  // for the tests: how often a rule's text was read

unsigned long nls_rule_parse_count(void) { return __atomic_load_n(&rule_parses, __ATOMIC_RELAXED); }

bool nls_rule_compile(const char *rule, nls_rule_op *code, unsigned capacity, nls_rule *compiled, nls_rule_fault *fault)
{
    __atomic_add_fetch(&rule_parses, 1, __ATOMIC_RELAXED);
    compiled->code = code;
    compiled->count = 0;
    compiled->plural = 0;
    // The operations of nplurals' value (a number: the count of forms, the
    // same for every n), then those of plural's.
    rule_reader r = {rule, 0, false, nls_rule_fault::syntax, code, 0, capacity};
    if (fault)
        *fault = nls_rule_fault::syntax;
    if (!take_key(&r, "nplurals"))
        return false;
    skip_blanks(&r);
    if (*r.p < '0' || *r.p > '9')
        return false;
    primary(&r);
    unsigned plural = r.count;
    if (r.failed || !take(&r, ";") || !take_key(&r, "plural"))
        return false;
    conditional(&r);
    // What follows the expression's ';' is not read, as glibc reads the
    // header ("...;\n;" and "...; junk" both stand); without a ';' the
    // expression must end the rule.
    bool ended = take(&r, ";");
    skip_blanks(&r);
    if (r.failed || (!ended && *r.p) || !r.count || plural == r.count) {
        if (fault)
            *fault = r.fault;
        return false;
    }
    if (fault)
        *fault = nls_rule_fault::none;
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

// The form for n and the count of forms; -1 for a rule that fails for n.
static int form_of(const nls_rule *rule, unsigned long n, int *forms)
{
    unsigned long count, form;
    if (!rule->count || !run(rule->code, 0, rule->plural, n, &count) || count < 1 || count > NLS_PLURAL_FORMS_MAX ||
        !run(rule->code, rule->plural, rule->count, n, &form) || form >= count)
        return -1;
    if (forms)
        *forms = (int)count;
    return (int)form;
}

int nls_rule_run(const nls_rule *rule, unsigned long n) { return form_of(rule, n, nullptr); }

bool nls_rule_value(const nls_rule *rule, unsigned long n, unsigned long *value)
{
    return rule->count && run(rule->code, rule->plural, rule->count, n, value);
}

int nls_plural_rule(const char *rule, unsigned long n, int *forms)
{
    nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return -1;
    return form_of(&compiled, n, forms);
}
