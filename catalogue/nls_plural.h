// The plural rule of a block, in the Plural-Forms syntax: read into
// operations once, evaluated for each n (nls_plural.cpp).
#pragma once

#include "nls_core.h"

// The form that a Plural-Forms rule picks for n, with *forms (when not NULL)
// set to its nplurals; -1 when the rule does not parse, would divide by zero
// for n, or picks a form beyond its nplurals (1 to NLS_PLURAL_FORMS_MAX).
int nls_plural_rule(const char *rule, unsigned long n, int *forms);

// Whether form (from 0) of the plural message at id stays within id's set:
// a number past 255 would be another set's. The one rule for the reader,
// the checker and the PO converter.
constexpr bool nls_form_in_set(unsigned id, unsigned form) { return NLS_NUMBER(id) + form <= 0xFFu; }

// A rule compiled once (nls_rule_compile, reading it as nls_plural_rule
// does) into operations on a stack of numbers, which nls_rule_run evaluates
// for each n with nls_plural_rule's result. The code needs at most as many
// operations as the rule has characters, and a rule needing more than
// NLS_RULE_OPS_MAX does not parse (every rule the tool stores, at most 250
// bytes, fits).
enum class nls_rule_code : uint8_t {
    push_n, push, logical_not, truth, and_jump, or_jump, else_jump, jump,
    multiply, divide, remainder, add, subtract, less, greater, less_equal, greater_equal, equal, not_equal
};
struct nls_rule_op {
    uint8_t op;           // an nls_rule_code
    uint16_t jump;        // where a jump goes
    unsigned long value;  // what push pushes
};
struct nls_rule {
    const nls_rule_op *code;
    uint16_t count;   // operations; 0 for a rule that does not parse
    uint16_t plural;  // where plural's operations begin, behind nplurals'
};
enum { NLS_RULE_OPS_MAX = 256, NLS_RULE_DEPTH_MAX = 32 };  // operations; levels of parentheses
// With fault, why a rule does not compile: its syntax, or one of the limits
// above (length: more operations than capacity).
enum class nls_rule_fault : uint8_t { none, syntax, depth, length };
bool nls_rule_compile(const char *rule, nls_rule_op *code, unsigned capacity, nls_rule *compiled,
                      nls_rule_fault *fault = nullptr);
int nls_rule_run(const nls_rule *rule, unsigned long n);
// The plural expression's value for n, whatever nplurals says: false where
// it divides by zero (for the checker, which holds the value to nplurals).
bool nls_rule_value(const nls_rule *rule, unsigned long n, unsigned long *value);
// How many times a rule's text has been read, for the tests.
unsigned long nls_rule_parse_count(void);

// The operations a rule's code takes room for: one more than its bytes,
// never more than the walk's evaluator compiles.
constexpr unsigned nls_rule_room(unsigned rule_length)
{
    return rule_length + 1 < (unsigned)NLS_RULE_OPS_MAX ? rule_length + 1 : (unsigned)NLS_RULE_OPS_MAX;
}

// The form the rule of language's block (nls_language_of; 0: the loaded
// block) picks for n, or -1.
int nls_loaded_plural_form(unsigned long n, int language = 0);
// nls_plural, with numbered conversions allowed or not.
const char *nls_plural_form_text(unsigned id, const char *singular, const char *plural, unsigned long n,
                                 bool numbered_allowed, int *numbered = nullptr);
