// The checks of a Plural-Forms rule before a catalogue carries it, shared
// by the checker and the PO converter (plural_rules.cpp). Each reads the
// rule as the reader does (nls_rule_compile).
#pragma once

#include <stddef.h>

struct nls_rule;

// How a rule's forms are tried: over the numbers its structure says show
// every value it takes, where it says (the rule reads n only as n % K and
// compared with constants), else as every_number; or as msgfmt -c tries
// one, every n from 0 to 1,000,000 and large numbers up to the largest
// unsigned long. Both give the same answer.
enum class rule_trial { window, every_number };

// Why a rule cannot be a catalogue's, in words that follow "the plural rule "
// ("does not parse", "divides by zero for n = 257", "has nplurals=10, ...",
// "nests deeper than ..."), written into why; NULL when it can, with *forms
// its nplurals. The numbers are tried in rising order, so that the n a
// refusal names is the first that fails.
const char *plural_rule_refused(const char *rule, int *forms, char *why, size_t size,
                                rule_trial trial = rule_trial::window);

// The last n of a compiled rule's window: every value the rule takes for
// any unsigned long n, and the first n that divides by zero, are those of
// some n from 0 to *last; false where the structure does not tell. With
// period, also the period past which the rule repeats: the rule's value for
// n > *last - *period is its value for n + *period.
bool plural_rule_window(const nls_rule *compiled, unsigned long *last, unsigned long *period = nullptr);

// Whether the rule gives form seldom, as msgfmt -c reckons it: for fewer
// than five of the numbers 0 to 1,000, or, with range (a PO entry's
// "range: MIN..MAX" flag, range[0] and range[1]), for at most one number of
// it. Such a form may leave out the defaults' trailing conversions ("ein
// Byte", French's form for 0 and 1). A range is judged over the numbers the
// rule's window shows (each of them up to the window's threshold, then two
// of its periods), however long it is; a rule whose structure gives no
// window is judged over a range of at most RANGE_JUDGED_MAX + 1 numbers, and
// a longer one is not judged: false, with *unjudged set.
enum : unsigned long { RANGE_JUDGED_MAX = 1000000ul };
bool rule_gives_form_seldom(const char *rule, int form, const unsigned long *range = nullptr, bool *unjudged = nullptr);

// A plural rule without its blanks, into compact (size bytes), when it picks
// the same form as the rule for every n from 0 to 1000 (taking a blank out
// can join two numbers); false when it does not.
bool compact_plural_rule(const char *rule, char *compact, size_t size);
