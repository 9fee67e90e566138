/* keys: reports each key the BIOS buffers, one line each on standard
   output: the word int 16h function 10h gave, the shift flags of function
   12h then, and the codes a handler of the program's own on 09h read from
   port 60h since the line before (it chains to the BIOS). Esc ends it. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "pc/bios.h"
#include "pc/dos.h"

static void (*old09)(void);
static volatile unsigned char codes[256];
static volatile unsigned seen;

static void on_key(void) {
    codes[seen++ & 255] = inportb(0x60);
    old09();
}

int main(void) {
    void* bios09 = pc_getvect(9);
    memcpy(&old09, &bios09, sizeof old09);   /* the BIOS's handler, to chain to */
    pc_setvect_code(9, on_key);
    unsigned shown = 0;
    for (;;) {
        unsigned word = (unsigned)bioskey(0x10);
        char line[512];
        int n = snprintf(line, sizeof line, "%04X %04X:", word, (unsigned)bioskey(0x12));
        for (; shown != seen && n < (int)sizeof line - 8; ++shown)
            n += snprintf(line + n, sizeof line - (size_t)n, " %02X", codes[shown & 255]);
        line[n++] = '\n';
        if (write(1, line, (size_t)n) < 0) return 1;
        if (word == 0x011B) break;
    }
    pc_setvect(9, bios09);
    return 0;
}
