// A loaded block's texts in the character set of the user's screen: the
// block's UTF-8 decoded here, each character written by the host in the
// screen's set (host_screen_character), a character the set lacks by the
// letters the C library's conversion spells it with (as gettext's
// transliterates: "EUR" for the euro sign, ASCII quotes for typographic
// ones, a Latin letter without its marks, "fi" for the ligature; German
// "ae" for U+00E4 where the locale is German), else '?'. Each record is rewritten in place, in order, into
// the room its own bytes and those the records before it gave up leave
// (each character written only over bytes already read): a text longer
// than that, or one that is no UTF-8, is left out whole, and the program
// shows its default. Nothing is allocated.
#include "nls_core.h"
#include "nls_convert.h"

namespace {

#include "nls_spellings.h"

constexpr unsigned most_own_group(unsigned i = 0)
{
    return i == sizeof spelling_own_group ? 0
           : spelling_own_group[i] > most_own_group(i + 1) ? spelling_own_group[i] : most_own_group(i + 1);
}
static_assert(most_own_group() < NLS_OWN_SPELLINGS, "every group of own spellings has its number");

// The character at p (end: one past the text), its bytes into *length; -1
// for bytes that are no UTF-8 (overlong, a surrogate, past U+10FFFF, cut).
long decoded(const unsigned char *p, const unsigned char *end, unsigned *length)
{
    unsigned char first = p[0];
    unsigned count = first < 0x80 ? 1 : first >= 0xC2 && first < 0xE0 ? 2 : first >= 0xE0 && first < 0xF0 ? 3
                                                                          : first >= 0xF0 && first < 0xF5 ? 4 : 0;
    if (!count || (unsigned long)(end - p) < count)
        return -1;
    uint32_t character = count == 1 ? first : first & (0x7F >> count);
    for (unsigned i = 1; i < count; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        character = character << 6 | (p[i] & 0x3F);
    }
    static const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < lowest[count] || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000))
        return -1;
    *length = count;
    return (long)character;
}

// The letters at text (up to its NUL) into out; their number.
unsigned copied(const char *text, char *out)
{
    unsigned length = 0;
    for (; text[length]; length++)
        out[length] = text[length];
    return length;
}

// The NUL-separated text k of list.
const char *nth(const char *list, unsigned k)
{
    for (; k; list++)
        k -= *list == 0;
    return list;
}

// The character by encode, or its letters, into out; their number. own:
// the group of the spellings of the locale's own letters, or 0.
unsigned spelled(uint32_t character, char *out, nls_encoder encode, unsigned own)
{
    int length = encode(character, out);
    if (length > 0)
        return (unsigned)length;
    for (const spelling_own &o : spelling_own_characters)
        if (o.group == own && o.character == character) {
            if (o.latin && (length = encode(o.latin, out)) > 0)
                return (unsigned)length;
            out[0] = o.letters[0], out[1] = o.letters[1];
            return o.letters[1] ? 2 : o.letters[0] ? 1 : 0;
        }
    out[0] = '?';
    for (const spelling_run &run : spelling_runs) {
        if (character < run.first || character >= (uint32_t)run.first + run.count)
            continue;
        unsigned value = spelling_letters[run.at + character - run.first];
        if (value == 0)
            return 1;  // none: '?'
        if (value == 1)
            return 0;  // nothing at all: a joiner, a letter whose every spelling the set lacks
        if (value >= 0x80)
            return copied(nth(spelling_longer, value - 0x80), out);
        if (value >= 0x20) {
            out[0] = (char)value;
            return 1;
        }
        // A Latin-1 spelling where the screen has each of its letters, else the ASCII one.
        const unsigned char *latin = (const unsigned char *)nth(spelling_pairs, 2 * (value - 2));
        unsigned used = 0;
        for (char one[HOST_CHARACTER_MAX]; *latin; latin++) {
            int n = encode(*latin, one);
            if (n <= 0 || used + (unsigned)n > HOST_CHARACTER_MAX)
                return copied(nth(spelling_pairs, 2 * (value - 2) + 1), out);
            for (int i = 0; i < n; i++)
                out[used++] = one[i];
        }
        return used;
    }
    return 1;
}

}  // namespace

unsigned nls_own_spellings(const char code[2])
{
    for (unsigned i = 0; spelling_own_languages[2 * i]; i++)
        if (spelling_own_languages[2 * i] == code[0] && spelling_own_languages[2 * i + 1] == code[1])
            return spelling_own_group[i];
    return 0;
}

unsigned nls_screen_spellings(void)
{
    char code[2];
    return host_screen_language(code) ? nls_own_spellings(code) : 0;
}

long nls_convert_text(const unsigned char *text, unsigned length, unsigned char *out, unsigned room,
                      nls_encoder encode, bool in_place, long *ahead, unsigned own)
{
    char character[HOST_CHARACTER_MAX];
    unsigned used = 0;
    if (ahead)
        *ahead = 0;
    for (const unsigned char *p = text, *end = text + length; p < end;) {
        unsigned bytes = 1, n = 1;
        long decoded_character = *p < 0x80 ? *p : decoded(p, end, &bytes);
        if (decoded_character < 0)
            return -1;
        if (decoded_character < 0x80)
            character[0] = (char)decoded_character;
        else
            n = spelled((uint32_t)decoded_character, character, encode, own);
        p += bytes;
        if (ahead && (long)(used + n) - (long)(p - text) > *ahead)
            *ahead = (long)(used + n) - (long)(p - text);
        if (!out) {  // measured only
            used += n;
            continue;
        }
        // In place, a character may not pass the bytes read so far.
        if (used + n > room || (in_place && out + used + n > p))
            return -1;
        for (unsigned i = 0; i < n; i++)
            out[used++] = (unsigned char)character[i];
    }
    return (long)used;
}

namespace {

// The block's records as the conversion writes them, each text where the
// records before it leave it: read from in; with out, written from out's
// start (in standing lead bytes into out), each character never over a
// byte not yet read: the new length. Without out, measured only: how far
// the written bytes ever run ahead of those read, the lead out needs.
uint32_t convert_records(const unsigned char *in, uint32_t length, unsigned char *out, uint32_t lead,
                         nls_encoder encode, unsigned own)
{
    long most = 0, ahead = 0;
    uint32_t from = 0, to = 0;
    while (length - from >= 4) {
        unsigned size = (unsigned)(in[from] | in[from + 1] << 8);
        if (size == 0) {
            length = from + 4;  // the zero record ends it (a stored index behind it goes)
            break;
        }
        if (size < 5 || size > length - from)
            break;
        // The text converted where it stands, or where the records before
        // it and the lead gave room; its header in front of it once its
        // length is known. A record without its NUL is left out, as the
        // lookups leave it; so is one whose text would no longer fit its
        // record's 16 bits, or the room.
        unsigned char id[2] = {in[from + 2], in[from + 3]};  // before the text may be written over them
        bool ended = in[from + size - 1] == 0;
        uint32_t room = lead + from + size - 1 - (to + 4);
        long text = ended ? nls_convert_text(in + from + 4, size - 5, out ? out + to + 4 : nullptr,
                                             room < 0xFFFA ? room : 0xFFFA, encode, true, out ? nullptr : &ahead, own)
                          : -1;
        if (text >= 0 && text <= 0xFFFA) {
            unsigned used = 4 + (unsigned)text + 1;
            if (!out && (long)to - (long)from + ahead > most) {
                most = (long)to - (long)from + ahead;
            } else if (out) {
                out[to] = (unsigned char)used;
                out[to + 1] = (unsigned char)(used >> 8);
                out[to + 2] = id[0];
                out[to + 3] = id[1];
                out[to + used - 1] = 0;
            }
            to += used;
        }
        from += size;
    }
    // What follows the last record read (the zero record, or bytes that
    // are no record) closes the block as it stood.
    if (!out)
        return (long)to - (long)from > most ? to - from : most > 0 ? (uint32_t)most : 0;
    for (uint32_t i = from; i < length; i++)
        out[to++] = in[i];
    return to;
}

}  // namespace

uint32_t nls_convert_lead(const unsigned char *block, uint32_t length, nls_encoder encode, unsigned own)
{
    return convert_records(block, length, nullptr, 0, encode, own);
}

uint32_t nls_convert_block(unsigned char *block, uint32_t length, uint32_t lead)
{
    return convert_records(block + lead, length, block, lead, host_screen_character, nls_screen_spellings());
}
