/* Whether this platform's printf takes numbered conversions: exit 0 when it
   prints "%2$s %1$s" of "a" and "b" as "b a". */
#include <stdio.h>
#include <string.h>

int main(void)
{
    char text[32];
    snprintf(text, sizeof text, "%2$s %1$s", "a", "b");
    return strcmp(text, "b a") == 0 ? 0 : 1;
}
