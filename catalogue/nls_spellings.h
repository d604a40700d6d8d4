// How the reader spells a character the user's screen lacks, as the C
// library's iconv spells it under //TRANSLIT: made by scripts/spelling-table,
// not by hand. For each run of characters, one byte each in
// spelling_letters: 0 none ('?'), 1 nothing at all (no spelling the
// screen's set has: a joiner, a letter whose every spelling it lacks),
// an ASCII character, 0x80 + k: the kth of spelling_longer, or 2 + k:
// the kth of spelling_pairs.
// 27 runs, 1036 letters, 125 longer spellings, 12 pairs.
#pragma once

struct spelling_run {
    uint16_t first;
    uint8_t count;
    uint16_t at;  // its first byte in spelling_letters
};
constexpr spelling_run spelling_runs[] = {
    {0x00A0, 255, 0}, {0x019F, 24, 255}, {0x01C4, 140, 279}, {0x1E00, 255, 419}, {0x1EFF, 1, 674}, {0x2000, 39, 675},
    {0x202F, 14, 714}, {0x2044, 7, 728}, {0x2057, 1, 735}, {0x205F, 5, 736}, {0x2070, 79, 741}, {0x2100, 60, 820},
    {0x2145, 5, 880}, {0x2150, 16, 885}, {0x2190, 5, 901}, {0x21AE, 1, 906}, {0x21CD, 8, 907}, {0x2204, 22, 915},
    {0x2223, 39, 937}, {0x2260, 26, 976}, {0x2280, 10, 1002}, {0x22AC, 4, 1012}, {0x22C5, 1, 1016}, {0x22D8, 2, 1017},
    {0x22E0, 4, 1019}, {0x22EA, 6, 1023}, {0xFB00, 7, 1029},
};
constexpr unsigned char spelling_letters[] =
    " !c\200\000\201|\000\000\202a\203!-\204\000\000\20523'u\000.,1o\206"
    "\207\210\211\000AAAAAA\212CEEEEIIIIDNOOOOOx"
    "OUUUUY\213\214aaaaaa\215ceeeeiiiidnoo"
    "ooo/ouuuuy\216yAaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGgGgGgHhHhIiIi"
    "IiIiIi\217\220JjKkqLlLlLlLlLlNnNnN"
    "n\221NnOoOoOo\222\223RrRrRrSsSsSsSsTt"
    "TtTtUuUuUuUuUuUuWwYyYZzZzZzs"
    "bBBb\000\000\000CcDDDd\000\000\000EFfG\000\224IIKkl\000"
    "\000Nn\000Oo\225\226Pp\000\000\000\000\000tTtTUu\000VYyZz\001"
    "\001\001\227\230\231\232\233\234AaIiOoUuUuUuUuUu\000AaA"
    "a\002\003GgGgKkOoOo\000\000j\235\236\237Gg\000\000NnAa\002"
    "\003\004\005AaAaEeEeIiIiOoOoRrRrUuUuS"
    "sTt\000\000Hh\000d\000\000ZzAaEeOoOoOoOoYyl"
    "ntj\240\241ACcLTsz\000\000BU\000EeJj\000\000RrYyA"
    "aBbBbBbCcDdDdDdDdDdEeEeEeEeE"
    "eFfGgHhHhHhHhHhIiIiKkKkKkLlL"
    "lLlLlMmMmMmNnNnNnNnOoOoOoOoP"
    "pPpRrRrRrRrSsSsSsSsSsTtTtTtT"
    "tUuUuUuUuUuVvVvWwWwWwWwWwXxX"
    "xYyZzZzZzhtwya\000ss\242\000AaAaAaAaA"
    "aAaAaAaAaAaAaAaEeEeEeEeEeEeE"
    "eEeIiIiOoOoOoOoOoOoOoOoOoOoO"
    "oOoUuUuUuUuUuUuUuYyYyYyYy\243\244V"
    "vYy       \000   \001\000\000\000\000----\245-\000\000'"
    "','\042\042\246\042+\000o\000.\247\250\006\000\000\007\010\011`\251\252\000<>\000\253"
    "/\000\000\254\255\256&\001 \001\001\001\0010i\000\000456789+\001=()"
    "n0123456789+\001=()\000aeox\001hklmnp"
    "st\000\000\000\257\260\261\262\263\000\000\264\265\266\267\270\271\000\000\272\000\273\000\000\274\000\000"
    "\000\275\276\277\000\000\300\301\302\303C\012\000\304\305\001\000\013gHHHh\000IILl"
    "\000N\306\000\000PQRRR\307\000\310\311\312\000Z\000\000\000Z\000KABCee"
    "EF\000Mo\001\001\001\001i\000\313Ddeij\314\315\316\317\320\321\322\323\324\325\326"
    "\327\330\331\332\333\334\000\335\000\336\337\340\341\342\343\000\344\000\345\001\000\000\000\000\001\000\000\001"
    "\000\000\000\000\000-\000\000/\134*\000\014|\001\346\001\000\000\000\000\000\001\001\000\001\001\000"
    "\000\000\000\000:\000\000\000\000\000~\000\000\000\000\347\000\000\350\000\000\351\000\352\353\000\354\000"
    "\343\355\000\000\000\000\203\206\000\001\356\357\340\360\000\000\361\362\000\000\363\364\001\001\000\000\001\001"
    "\000\000\001\001\001\001\001\001\014\365\366\001\001\001\001\001\001\001\001\000\015\367\370\371\372\373\374\374";
// Each ends with a NUL; the kth is found by counting them.
constexpr char spelling_longer[] =
    "GBP\000JPY\000(C)\000<<\000(R)\000+-\000>>\000 1/4 \000 1/2 \000 3/4 \000AE\000TH\000ss\000ae\000"
    "th\000IJ\000ij\000'n\000OE\000oe\000hv\000OI\000oi\000LJ\000Lj\000lj\000NJ\000Nj\000nj\000DZ\000"
    "Dz\000dz\000db\000qp\000SS\000LL\000ll\000--\000,,\000..\000...\000``\000```\000!!\000\077\077\000"
    "\077!\000!\077\000CE\000C=\000Cr\000Fr.\000L.\000Pts\000Rs\000KRW\000ILS\000Dong\000EUR\000GRD\000"
    "PHP\000UAH\000KZT\000INR\000TL\000RUB\000GEL\000a/c\000a/s\000c/o\000c/u\000No\000Rx\000SM\000"
    "TEL\000(TM)\000FAX\000 1/7 \000 1/9 \000 1/10 \000 1/3 \000 2/3 \000 1/5 \000 2/5 \000 3/5 \000"
    " 4/5 \000 1/6 \000 5/6 \000 1/8 \000 3/8 \000 5/8 \000 7/8 \000 1/ \000<-\000->\000<->\000!<->\000"
    "!<=\000!<=>\000!=>\000<=\000=>\000<=>\000||\000!~\000!~-\000!~=\000!~~\000!=\000!==\000>=\000!<\000"
    "!>\000!>=\000!<~\000!>~\000!<>\000!><\000<<<\000>>>\000ff\000fi\000fl\000ffi\000ffl\000st\000";
// Pairs: a Latin-1 spelling and the ASCII one where the screen lacks it.
constexpr char spelling_pairs[] =
    "\306\000AE\000\346\000ae\000\330\000O\000\370\000o\000\240\000 \000\264\000\077\000\264\264\000\000"
    "\264\264\264\000\000\260C\000\000\260F\000\000\267\000\077\000\267\267\267\000\000";
// The languages whose locales spell characters otherwise, and the group
// of spellings of each (from 1); then, for each group, a character, the
// Latin-1 letter it is where the screen has it (or 0), and its ASCII
// spelling.
constexpr char spelling_own_languages[] = "dedannhuhr";
constexpr uint8_t spelling_own_group[] = {1, 2, 2, 3, 4};
struct spelling_own {
    uint16_t character;
    uint8_t group, latin;
    char letters[2];
};
constexpr spelling_own spelling_own_characters[] = {
    {0x00C4, 1, 0x00, {'A', 'E'}}, {0x00C5, 1, 0x00, {'A', 'A'}}, {0x00D6, 1, 0x00, {'O', 'E'}},
    {0x00DC, 1, 0x00, {'U', 'E'}}, {0x00E4, 1, 0x00, {'a', 'e'}}, {0x00E5, 1, 0x00, {'a', 'a'}},
    {0x00F6, 1, 0x00, {'o', 'e'}}, {0x00FC, 1, 0x00, {'u', 'e'}}, {0x201C, 1, 0xAB, {'"'}}, {0x201D, 1, 0xBB, {'"'}},
    {0x201E, 1, 0xBB, {',', ','}}, {0x201F, 1, 0xAB, {'"'}}, {0x00C4, 2, 0x00, {'A', 'E'}},
    {0x00C5, 2, 0x00, {'A', 'A'}}, {0x00D6, 2, 0x00, {'O', 'E'}}, {0x00D8, 2, 0x00, {'O', 'E'}},
    {0x00E4, 2, 0x00, {'a', 'e'}}, {0x00E5, 2, 0x00, {'a', 'a'}}, {0x00F6, 2, 0x00, {'o', 'e'}},
    {0x00F8, 2, 0x00, {'o', 'e'}}, {0x00C1, 3, 0x00, {'A', '\''}}, {0x00C9, 3, 0x00, {'E', '\''}},
    {0x00CD, 3, 0x00, {'I', '\''}}, {0x00D3, 3, 0x00, {'O', '\''}}, {0x00D6, 3, 0x00, {'O', ':'}},
    {0x00DA, 3, 0x00, {'U', '\''}}, {0x00DC, 3, 0x00, {'U', ':'}}, {0x00E1, 3, 0x00, {'a', '\''}},
    {0x00E9, 3, 0x00, {'e', '\''}}, {0x00ED, 3, 0x00, {'i', '\''}}, {0x00F3, 3, 0x00, {'o', '\''}},
    {0x00F6, 3, 0x00, {'o', ':'}}, {0x00FA, 3, 0x00, {'u', '\''}}, {0x00FC, 3, 0x00, {'u', ':'}},
    {0x0150, 3, 0x00, {'O', '"'}}, {0x0151, 3, 0x00, {'o', '"'}}, {0x0170, 3, 0x00, {'U', '"'}},
    {0x0171, 3, 0x00, {'u', '"'}}, {0x0110, 4, 0x00, {'D', 'j'}}, {0x0111, 4, 0x00, {'d', 'j'}},
};
