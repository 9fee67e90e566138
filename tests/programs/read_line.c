/* Reads a word and a number through scanf after the prompt, then prints
   them and, on standard error, the first two rows of the text screen.
   With an argument it never touches the PC before reading. */
#include <stdio.h>
#include <pc/conio.h>
#include <pc/dos.h>

/* Row r of the screen, without its trailing blanks, into out. */
static void row(int r, char* out) {
    const unsigned char* s = (const unsigned char*)MK_FP(0xB800, r * 160);
    int end = 80;
    while (end > 0 && s[(end - 1) * 2] == ' ') --end;
    for (int c = 0; c < end; ++c) *out++ = (char)s[c * 2];
    *out = 0;
}

int main(int argc, char** argv) {
    char word[64];
    int n = 0;
    (void)argv;
    if (argc < 2) clrscr();
    printf("Name? ");
    fflush(stdout);
    if (scanf("%63s %d", word, &n) != 2) {
        printf("no input\n");
        return 1;
    }
    printf("got %s %d\n", word, n);
    if (argc < 2) {
        /* Copied first: what goes to standard error lands on the screen too. */
        char a[81], b[81];
        row(0, a);
        row(1, b);
        fprintf(stderr, "%s|%s|", a, b);
    }
    return 0;
}
