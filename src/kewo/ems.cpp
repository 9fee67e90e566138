/* The toolkit's interface to the expanded-memory manager: one request to
   interrupt 67h per function, the manager's status reduced to success or
   failure. */
#include "kewo/ems.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc/dos.h"
#include "pc/graphics.h"

#define EMS_INT 0x67

uint16_t EMSbaseaddress(void)
{
    static const char tag[9] = "EMMXXXX0";
    union REGS regs;
    struct SREGS sregs;
    const char *name;
    int16_t i;

    memset(&regs, 0, sizeof regs);
    memset(&sregs, 0, sizeof sregs);
    regs.h.ah = 0x35; /* DOS: get vector */
    regs.h.al = EMS_INT;
    int86x(0x21, &regs, &regs, &sregs);

    /* The manager's device header starts its segment; the name is at 0Ah. */
    name = (const char *)MK_FP(sregs.es, 0x0A);
    if (name == NULL || MK_FP(sregs.es, 0x0A + 7) == NULL) return 0;   /* block too short */
    for (i = 0; i < 8; i++)
        if (name[i] != tag[i]) return 0;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x41;
    int86(EMS_INT, &regs, &regs);
    if (regs.h.ah != 0) return 0;
    return regs.x.bx;
}

int16_t EMSversion(void)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x46;
    int86(EMS_INT, &regs, &regs);
    /* Below 3.2 the functions we rely on are not all there. */
    if (regs.h.ah != 0 || regs.h.al < 0x32) return -1;
    return (int16_t)regs.x.ax;
}

int16_t EMSstatus(void)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x40;
    int86(EMS_INT, &regs, &regs);
    return regs.h.ah == 0 ? 0 : -1;
}

int16_t EMSpages(void)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x42;
    int86(EMS_INT, &regs, &regs);
    if (regs.h.ah != 0) return -1;
    return (int16_t)regs.x.bx;
}

int16_t EMSalloc(int16_t pages)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x43;
    regs.x.bx = (uint16_t)pages;
    int86(EMS_INT, &regs, &regs);
    if (regs.h.ah != 0) return -1;
    return (int16_t)regs.x.dx;
}

int16_t EMSfree(int16_t handle)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x45;
    regs.x.dx = (uint16_t)handle;
    int86(EMS_INT, &regs, &regs);
    return regs.h.ah == 0 ? 0 : -1;
}

int16_t EMSmap(int16_t bank, int16_t handle, int16_t page)
{
    union REGS regs;

    memset(&regs, 0, sizeof regs);
    regs.h.ah = 0x44;
    regs.h.al = (uint8_t)(bank & 0xFF);
    regs.x.bx = (uint16_t)page;
    regs.x.dx = (uint16_t)handle;
    int86(EMS_INT, &regs, &regs);
    return regs.h.ah == 0 ? 0 : -1;
}

int16_t KEWO_EMSalloc(uint32_t bytes)
{
    uint32_t need;
    int16_t avail;
    int16_t handle = -1;

    if (EMSbaseaddress() == 0) {
        closegraph();
        printf("Unable to find the EMS base address!\n");
        exit(1);
    }
    /* Always one page more than the whole pages in `bytes`, and the last
       free page is never given out: callers count on both. */
    need = (bytes >> 14) + 1;
    avail = EMSpages();
    if (avail != -1 && need < (uint32_t)(int32_t)avail) handle = EMSalloc((int16_t)need);
    if (handle == -1) {
        closegraph();
        printf("Not enough memory!\n");
        exit(1);
    }
    return handle;
}
