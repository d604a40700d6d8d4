// The checks of a Plural-Forms rule before a catalogue carries it, shared
// by the checker and the PO converter (plural_rules.cpp). Each reads the
// rule as the reader does (nls_rule_compile).
#pragma once

#include <stddef.h>

// Why a rule cannot be a catalogue's, in words that follow "the plural rule "
// ("does not parse", "divides by zero for n = 257", "has nplurals=10, ...",
// "nests deeper than ..."), written into why; NULL when it can, with *forms
// its nplurals. Tried as msgfmt -c tries one: every n from 0 to 1,000,000,
// and large numbers up to the largest unsigned long.
const char *plural_rule_refused(const char *rule, int *forms, char *why, size_t size);

// Whether the rule gives form for fewer than five of the numbers 0 to
// 1,000, as msgfmt -c reckons a form that is seldom used: such a form may
// leave out the defaults' trailing conversions ("ein Byte", French's form
// for 0 and 1).
bool rule_gives_form_rarely(const char *rule, int form);
// Whether the rule gives form for at most one number from min to max (a
// PO entry's "range:" flag), as msgfmt -c reckons a form seldom used there.
bool rule_gives_form_seldom_in(const char *rule, int form, unsigned long min, unsigned long max);

// A plural rule without its blanks, into compact (size bytes), when it picks
// the same form as the rule for every n from 0 to 1000 (taking a blank out
// can join two numbers); false when it does not.
bool compact_plural_rule(const char *rule, char *compact, size_t size);
