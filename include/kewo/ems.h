/* The toolkit's interface to the expanded-memory manager (interrupt 67h).
   Usable from C and C++. */
#ifndef KEWO_EMS_H
#define KEWO_EMS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EMS_PAGE_BYTES 16384u

/* Segment of the page frame; 0 when no manager is installed or it fails. */
uint16_t EMSbaseaddress(void);
int16_t EMSversion(void);   /* BCD version (32h, 40h), -1 on error or below 3.2 */
int16_t EMSstatus(void);    /* 0, or -1 on error */
int16_t EMSpages(void);     /* unallocated pages, -1 on error */
int16_t EMSalloc(int16_t pages);   /* handle, -1 on error */
int16_t EMSfree(int16_t handle);   /* 0, -1 on error */
int16_t EMSmap(int16_t bank, int16_t handle, int16_t page);  /* 0, -1 on error */
/* A handle for `bytes`, or the program ends with a one-line message. */
int16_t KEWO_EMSalloc(uint32_t bytes);

#ifdef __cplusplus
}
#endif

#endif
