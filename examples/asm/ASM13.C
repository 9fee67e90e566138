/* ASM13.C -- mode 13h in inline assembly: the BIOS call that enters it, the
   screen cleared with rep stosw, a band copied with rep movsb, a wait for
   the vertical retrace on port 3DAh, and a keyboard handler on 09h that
   reads port 60h. Space clears the screen to the next colour; Esc ends. */
#include <dos.h>

void interrupt (*oldkey)();
volatile unsigned char lastkey;
volatile int presses;
unsigned char colour = 1;

void interrupt keyhandler()
{
    asm in al, 60h
    asm mov lastkey, al
    asm test al, 80h
    asm jnz released
    asm inc presses
released:
    asm mov al, 20h
    asm out 20h, al
}

clear(c)
unsigned char c;
{
    asm {
        mov ax, 0A000h
        mov es, ax
        xor di, di
        mov al, c          ; the colour in both halves
        mov ah, al
        mov cx, 32000
        cld
        rep stosw
    }
}

/* Row 0's first 64 pixels copied down to rows 100-109. */
band()
{
    asm {
        push ds
        mov ax, 0A000h
        mov ds, ax
        mov es, ax
        mov bx, 10
    next:
        xor si, si
        mov ax, bx
        add ax, 99
        mov dx, 320
        mul dx
        mov di, ax
        mov cx, 64
        rep movsb
        dec bx
        jnz next
        pop ds
    }
}

retrace()
{
    asm {
        mov dx, 3DAh
    l1: in al, dx
        test al, 8
        jnz l1
    l2: in al, dx
        test al, 8
        jz l2
    }
}

/* The screen in one colour, a ramp on row 0 and its copy below. */
paint()
{
    int i;
    clear(colour);
    for (i = 0; i < 64; i++) pokeb(0xA000, i, (char)(32 + i / 4));
    band();
}

main()
{
    int seen = 0;
    asm mov ax, 13h
    asm int 10h
    paint();
    oldkey = getvect(9);
    setvect(9, keyhandler);
    while (lastkey != 0x81) {       /* Esc released */
        if (presses != seen && lastkey == 0xB9) {   /* Space released */
            seen = presses;
            colour++;
            paint();
        }
        retrace();
        delay(5);
    }
    setvect(9, oldkey);
    asm mov ax, 3
    asm int 10h
    return 0;
}
