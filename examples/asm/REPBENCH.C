/* REPBENCH.C -- what translated assembly costs: rep stosw over mode 13h's
   64000 bytes against memset of the same bytes (one colour in both
   halves of AX, then two), and a loop of arithmetic
   with its flags against the same loop in C. Prints ratios (1.0: as fast). */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <dos.h>

double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

unsigned short total;

main()
{
    int i, rounds = 2000;
    unsigned char far *screen;
    double t0, t_memset, t_stosw, t_two, t_c, t_asm;
    unsigned short a, b, n;

    asm mov ax, 13h
    asm int 10h
    screen = MK_FP(0xA000, 0);
    t0 = now();
    for (i = 0; i < rounds; i++) memset(screen, i, 64000u);
    t_memset = now() - t0;
    t0 = now();
    for (i = 0; i < rounds; i++) {
        _AX = i;
        asm {
            mov bx, 0A000h
            mov es, bx
            xor di, di
            mov ah, al
            mov cx, 32000
            cld
            rep stosw
        }
    }
    t_stosw = now() - t0;
    t0 = now();
    for (i = 0; i < rounds; i++) {
        _AX = i;
        asm {
            mov bx, 0A000h
            mov es, bx
            xor di, di
            mov ah, al
            inc ah
            mov cx, 32000
            cld
            rep stosw
        }
    }
    t_two = now() - t0;

    t0 = now();
    for (i = 0; i < rounds; i++) {
        a = i; b = 0;
        for (n = 1000; n; n--) { b += a; a ^= b; a = (a << 1) | (a >> 15); }
        total += b;
    }
    t_c = now() - t0;
    t0 = now();
    for (i = 0; i < rounds; i++) {
        _AX = i;
        asm {
            xor bx, bx
            mov cx, 1000
        l1: add bx, ax
            xor ax, bx
            rol ax, 1
            loop l1
            add total, bx
        }
    }
    t_asm = now() - t0;
    asm mov ax, 3
    asm int 10h
    printf("rep stosw / memset: %.2f (%.1f us a screen against %.1f)\n", t_stosw / t_memset,
           t_stosw * 1e6 / rounds, t_memset * 1e6 / rounds);
    printf("rep stosw of two colours / memset: %.2f\n", t_two / t_memset);
    printf("arithmetic in assembly / in C: %.2f\n", t_asm / t_c);
    return total == 12345;
}
