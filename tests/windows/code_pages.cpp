// The conversion to the Windows code pages on its own: a German text with
// the euro sign, a dash, typographic quotes and a character neither page
// has, through the reader's conversion (nls_convert_text) with the code
// page's own characters (WideCharToMultiByte, host_win32_page_character):
// CP850, which has no euro sign, dash or typographic quotes, and CP1252,
// which has them. Prints a line a page; exit status 1 where one differs.
#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_convert.h"
#include "../../host/host_win32.h"

#include <stdio.h>
#include <string.h>

static int page_850(uint32_t character, char *out) { return host_win32_page_character(850, character, out); }
static int page_1252(uint32_t character, char *out) { return host_win32_page_character(1252, character, out); }

int main()
{
    // "Größe: 5 € – „gut“ 日"
    const char text[] = "Gr\xc3\xb6\xc3\x9f" "e: 5 \xe2\x82\xac \xe2\x80\x93 \xe2\x80\x9egut\xe2\x80\x9c \xe6\x97\xa5";
    const struct {
        unsigned page;
        nls_encoder encode;
        const char *expected;
    } pages[] = {
        {850, page_850, "Gr\x94\xe1" "e: 5 EUR - ,,gut\" ?"},
        {1252, page_1252, "Gr\xf6\xdf" "e: 5 \x80 \x96 \x84gut\x93 ?"},
    };
    int failed = 0;
    for (const auto &p : pages) {
        unsigned char out[128];
        long length = nls_convert_text((const unsigned char *)text, (unsigned)strlen(text), out, sizeof out - 1, p.encode);
        bool same = length == (long)strlen(p.expected) && !memcmp(out, p.expected, (size_t)length);
        printf("CP%u: %s:", p.page, same ? "ok" : "DIFFERS");
        for (long i = 0; i < length; i++)
            printf(" %02x", out[i]);
        printf("\n");
        failed |= !same;
    }
    return failed;
}
