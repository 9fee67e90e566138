/* The library's names a program may define itself. kewo-cc
   defines KEWO_OWN_name for each name a source defines; the DOS headers
   include this before their declarations, so that those go under another
   name and the program's own definition stands alone. A name that is a
   macro already (the program's own, defined first) is left as it is. */
#if defined(KEWO_OWN_rand) && !defined(rand)
#define rand kewo_hidden_rand
#define KEWO_HID_rand
#endif
#if defined(KEWO_OWN_srand) && !defined(srand)
/* KEWO_HID_srand is set only in the branch that makes the macro, so it tells a rename made here
   from a srand macro that was there before, which must not be undone. It has no value and can only
   be tested for being defined. Every name below follows this pattern, and a new entry needs both
   lines. */
#define srand kewo_hidden_srand
#define KEWO_HID_srand
#endif
#if defined(KEWO_OWN_random) && !defined(random)
/* Names are decided one at a time: a source that defines random but not rand gets this rename
   alone and still sees the library's rand. The clash is a real one for random, since POSIX
   declares it without parameters while the old library's took a limit. */
#define random kewo_hidden_random
#define KEWO_HID_random
#endif
#if defined(KEWO_OWN_randomize) && !defined(randomize)
#define randomize kewo_hidden_randomize
#define KEWO_HID_randomize
#endif
#if defined(KEWO_OWN_itoa) && !defined(itoa)
/* The replacement is a single token, so the itoa inside kewo_hidden_itoa is not expanded again.
   For the same reason ltoa and ultoa are not touched by this macro and have entries of their own. */
#define itoa kewo_hidden_itoa
#define KEWO_HID_itoa
#endif
#if defined(KEWO_OWN_ltoa) && !defined(ltoa)
#define ltoa kewo_hidden_ltoa
#define KEWO_HID_ltoa
#endif
#if defined(KEWO_OWN_ultoa) && !defined(ultoa)
#define ultoa kewo_hidden_ultoa
#define KEWO_HID_ultoa
#endif
#if defined(KEWO_OWN_flushall) && !defined(flushall)
#define flushall kewo_hidden_flushall
#define KEWO_HID_flushall
#endif
#if defined(KEWO_OWN_strupr) && !defined(strupr)
#define strupr kewo_hidden_strupr
#define KEWO_HID_strupr
#endif
#if defined(KEWO_OWN_strlwr) && !defined(strlwr)
#define strlwr kewo_hidden_strlwr
#define KEWO_HID_strlwr
#endif
#if defined(KEWO_OWN_strrev) && !defined(strrev)
#define strrev kewo_hidden_strrev
#define KEWO_HID_strrev
#endif
#if defined(KEWO_OWN_strset) && !defined(strset)
#define strset kewo_hidden_strset
#define KEWO_HID_strset
#endif
#if defined(KEWO_OWN_strnset) && !defined(strnset)
#define strnset kewo_hidden_strnset
#define KEWO_HID_strnset
#endif
#if defined(KEWO_OWN_stricmp) && !defined(stricmp)
#define stricmp kewo_hidden_stricmp
#define KEWO_HID_stricmp
#endif
#if defined(KEWO_OWN_strcmpi) && !defined(strcmpi)
/* strcmpi and stricmp are separate entries although the old library had them as two names for one
   comparison: a program that defines only one of them keeps the library's declaration of the
   other. */
#define strcmpi kewo_hidden_strcmpi
#define KEWO_HID_strcmpi
#endif
#if defined(KEWO_OWN_strnicmp) && !defined(strnicmp)
#define strnicmp kewo_hidden_strnicmp
#define KEWO_HID_strnicmp
#endif
#if defined(KEWO_OWN_strncmpi) && !defined(strncmpi)
#define strncmpi kewo_hidden_strncmpi
#define KEWO_HID_strncmpi
#endif
#if defined(KEWO_OWN_memicmp) && !defined(memicmp)
#define memicmp kewo_hidden_memicmp
#define KEWO_HID_memicmp
#endif
#if defined(KEWO_OWN_movmem) && !defined(movmem)
#define movmem kewo_hidden_movmem
#define KEWO_HID_movmem
#endif
#if defined(KEWO_OWN_setmem) && !defined(setmem)
#define setmem kewo_hidden_setmem
#define KEWO_HID_setmem
#endif
#if defined(KEWO_OWN_farmalloc) && !defined(farmalloc)
/* There is no include guard in this header, because dos.h, io.h and graphics.h each read it at the
   start of their own span. If a rename is still in force on a second reading, the !defined test
   fails and the entry is passed over rather than defined twice. */
#define farmalloc kewo_hidden_farmalloc
#define KEWO_HID_farmalloc
#endif
#if defined(KEWO_OWN_farcalloc) && !defined(farcalloc)
#define farcalloc kewo_hidden_farcalloc
#define KEWO_HID_farcalloc
#endif
#if defined(KEWO_OWN_farrealloc) && !defined(farrealloc)
#define farrealloc kewo_hidden_farrealloc
#define KEWO_HID_farrealloc
#endif
#if defined(KEWO_OWN_farfree) && !defined(farfree)
#define farfree kewo_hidden_farfree
#define KEWO_HID_farfree
#endif
#if defined(KEWO_OWN_coreleft) && !defined(coreleft)
#define coreleft kewo_hidden_coreleft
#define KEWO_HID_coreleft
#endif
#if defined(KEWO_OWN_farcoreleft) && !defined(farcoreleft)
#define farcoreleft kewo_hidden_farcoreleft
#define KEWO_HID_farcoreleft
#endif
#if defined(KEWO_OWN_kbhit) && !defined(kbhit)
#define kbhit kewo_hidden_kbhit
#define KEWO_HID_kbhit
#endif
#if defined(KEWO_OWN_getch) && !defined(getch)
/* The rename works on text read after this point and on nothing earlier. A declaration of getch
   already read under its plain name stays as it was, so this header has to come before the
   declarations it is meant to move. */
#define getch kewo_hidden_getch
#define KEWO_HID_getch
#endif
#if defined(KEWO_OWN_getche) && !defined(getche)
#define getche kewo_hidden_getche
#define KEWO_HID_getche
#endif
#if defined(KEWO_OWN_ungetch) && !defined(ungetch)
#define ungetch kewo_hidden_ungetch
#define KEWO_HID_ungetch
#endif
#if defined(KEWO_OWN_window) && !defined(window)
#define window kewo_hidden_window
#define KEWO_HID_window
#endif
#if defined(KEWO_OWN_clrscr) && !defined(clrscr)
#define clrscr kewo_hidden_clrscr
#define KEWO_HID_clrscr
#endif
#if defined(KEWO_OWN_clreol) && !defined(clreol)
#define clreol kewo_hidden_clreol
#define KEWO_HID_clreol
#endif
#if defined(KEWO_OWN_delline) && !defined(delline)
#define delline kewo_hidden_delline
#define KEWO_HID_delline
#endif
#if defined(KEWO_OWN_insline) && !defined(insline)
#define insline kewo_hidden_insline
#define KEWO_HID_insline
#endif
#if defined(KEWO_OWN_gotoxy) && !defined(gotoxy)
#define gotoxy kewo_hidden_gotoxy
#define KEWO_HID_gotoxy
#endif
#if defined(KEWO_OWN_wherex) && !defined(wherex)
#define wherex kewo_hidden_wherex
#define KEWO_HID_wherex
#endif
#if defined(KEWO_OWN_wherey) && !defined(wherey)
#define wherey kewo_hidden_wherey
#define KEWO_HID_wherey
#endif
#if defined(KEWO_OWN_textcolor) && !defined(textcolor)
#define textcolor kewo_hidden_textcolor
#define KEWO_HID_textcolor
#endif
#if defined(KEWO_OWN_textbackground) && !defined(textbackground)
#define textbackground kewo_hidden_textbackground
#define KEWO_HID_textbackground
#endif
#if defined(KEWO_OWN_textattr) && !defined(textattr)
#define textattr kewo_hidden_textattr
#define KEWO_HID_textattr
#endif
#if defined(KEWO_OWN_highvideo) && !defined(highvideo)
#define highvideo kewo_hidden_highvideo
#define KEWO_HID_highvideo
#endif
#if defined(KEWO_OWN_lowvideo) && !defined(lowvideo)
#define lowvideo kewo_hidden_lowvideo
#define KEWO_HID_lowvideo
#endif
#if defined(KEWO_OWN_normvideo) && !defined(normvideo)
#define normvideo kewo_hidden_normvideo
#define KEWO_HID_normvideo
#endif
#if defined(KEWO_OWN_textmode) && !defined(textmode)
#define textmode kewo_hidden_textmode
#define KEWO_HID_textmode
#endif
#if defined(KEWO_OWN__setcursortype) && !defined(_setcursortype)
/* The name begins with an underscore of its own, so the flag and the marker have two in a row:
   KEWO_OWN__setcursortype and KEWO_HID__setcursortype. With a single underscore the flag would not
   match and the program's definition would not be noticed. */
#define _setcursortype kewo_hidden__setcursortype
#define KEWO_HID__setcursortype
#endif
#if defined(KEWO_OWN_cprintf) && !defined(cprintf)
#define cprintf kewo_hidden_cprintf
#define KEWO_HID_cprintf
#endif
#if defined(KEWO_OWN_cputs) && !defined(cputs)
#define cputs kewo_hidden_cputs
#define KEWO_HID_cputs
#endif
#if defined(KEWO_OWN_putch) && !defined(putch)
#define putch kewo_hidden_putch
#define KEWO_HID_putch
#endif
#if defined(KEWO_OWN_cgets) && !defined(cgets)
#define cgets kewo_hidden_cgets
#define KEWO_HID_cgets
#endif
#if defined(KEWO_OWN_cscanf) && !defined(cscanf)
#define cscanf kewo_hidden_cscanf
#define KEWO_HID_cscanf
#endif
#if defined(KEWO_OWN_puttext) && !defined(puttext)
#define puttext kewo_hidden_puttext
#define KEWO_HID_puttext
#endif
#if defined(KEWO_OWN_movetext) && !defined(movetext)
#define movetext kewo_hidden_movetext
#define KEWO_HID_movetext
#endif
#if defined(KEWO_OWN_gettextinfo) && !defined(gettextinfo)
#define gettextinfo kewo_hidden_gettextinfo
#define KEWO_HID_gettextinfo
#endif
#if defined(KEWO_OWN_getpass) && !defined(getpass)
/* io.h reads the system's unistd.h between hiding and unhiding, so a rename can reach the C
   library's declarations as well as DOS ones. Where unistd.h declares getpass and is first read
   there, that declaration too becomes kewo_hidden_getpass. */
#define getpass kewo_hidden_getpass
#define KEWO_HID_getpass
#endif
#if defined(KEWO_OWN_LASTMODE) && !defined(LASTMODE)
/* In the old conio.h this and the mode names down to C4350 are enumerators, not functions.
   Enumerators share their scope with variables and functions, so a program's own global called C80
   would be a redefinition without the rename. */
#define LASTMODE kewo_hidden_LASTMODE
#define KEWO_HID_LASTMODE
#endif
#if defined(KEWO_OWN_BW40) && !defined(BW40)
#define BW40 kewo_hidden_BW40
#define KEWO_HID_BW40
#endif
#if defined(KEWO_OWN_C40) && !defined(C40)
#define C40 kewo_hidden_C40
#define KEWO_HID_C40
#endif
#if defined(KEWO_OWN_BW80) && !defined(BW80)
#define BW80 kewo_hidden_BW80
#define KEWO_HID_BW80
#endif
#if defined(KEWO_OWN_C80) && !defined(C80)
#define C80 kewo_hidden_C80
#define KEWO_HID_C80
#endif
#if defined(KEWO_OWN_MONO) && !defined(MONO)
#define MONO kewo_hidden_MONO
#define KEWO_HID_MONO
#endif
#if defined(KEWO_OWN_C4350) && !defined(C4350)
#define C4350 kewo_hidden_C4350
#define KEWO_HID_C4350
#endif
#if defined(KEWO_OWN_text_info) && !defined(text_info)
/* A macro replaces the token whatever it stands for, so a struct or enum tag is renamed just as a
   function is. A header that declares the tag and then uses it in a prototype stays consistent,
   because both places are replaced alike. */
#define text_info kewo_hidden_text_info
#define KEWO_HID_text_info
#endif
#if defined(KEWO_OWN_text_modes) && !defined(text_modes)
#define text_modes kewo_hidden_text_modes
#define KEWO_HID_text_modes
#endif
#if defined(KEWO_OWN_delay) && !defined(delay)
/* KEWO_OWN_delay is tested a second time at the end of dos.h, after the unhiding. There it keeps
   dos.h from defining delay as kewo_dos16_delay, which would otherwise rename the program's own
   function and its calls. */
#define delay kewo_hidden_delay
#define KEWO_HID_delay
#endif
#if defined(KEWO_OWN_sound) && !defined(sound)
/* With its own sound a program also loses the cut to 16 bits: sound(70000) reaches it as 70000,
   whereas the wrapper in dos.h would pass 4464 (70000 - 65536) to the library's. */
#define sound kewo_hidden_sound
#define KEWO_HID_sound
#endif
#if defined(KEWO_OWN_nosound) && !defined(nosound)
#define nosound kewo_hidden_nosound
#define KEWO_HID_nosound
#endif
#if defined(KEWO_OWN_gettime) && !defined(gettime)
#define gettime kewo_hidden_gettime
#define KEWO_HID_gettime
#endif
#if defined(KEWO_OWN_inportb) && !defined(inportb)
#define inportb kewo_hidden_inportb
#define KEWO_HID_inportb
#endif
#if defined(KEWO_OWN_outportb) && !defined(outportb)
#define outportb kewo_hidden_outportb
#define KEWO_HID_outportb
#endif
#if defined(KEWO_OWN_inport) && !defined(inport)
/* Only whole tokens match, so this leaves inportb alone. The wrapper that dos.h drops for a
   program's own inport also sign-extends: there a port word of 0xFFFF comes back as -1, while the
   program's function returns what it likes. */
#define inport kewo_hidden_inport
#define KEWO_HID_inport
#endif
#if defined(KEWO_OWN_outport) && !defined(outport)
#define outport kewo_hidden_outport
#define KEWO_HID_outport
#endif
#if defined(KEWO_OWN_inp) && !defined(inp)
#define inp kewo_hidden_inp
#define KEWO_HID_inp
#endif
#if defined(KEWO_OWN_outp) && !defined(outp)
#define outp kewo_hidden_outp
#define KEWO_HID_outp
#endif
#if defined(KEWO_OWN_bioskey) && !defined(bioskey)
#define bioskey kewo_hidden_bioskey
#define KEWO_HID_bioskey
#endif
#if defined(KEWO_OWN_biostime) && !defined(biostime)
#define biostime kewo_hidden_biostime
#define KEWO_HID_biostime
#endif
#if defined(KEWO_OWN_biosprint) && !defined(biosprint)
#define biosprint kewo_hidden_biosprint
#define KEWO_HID_biosprint
#endif
#if defined(KEWO_OWN_biosequip) && !defined(biosequip)
#define biosequip kewo_hidden_biosequip
#define KEWO_HID_biosequip
#endif
#if defined(KEWO_OWN_biosmemory) && !defined(biosmemory)
#define biosmemory kewo_hidden_biosmemory
#define KEWO_HID_biosmemory
#endif
#if defined(KEWO_OWN_bioscom) && !defined(bioscom)
#define bioscom kewo_hidden_bioscom
#define KEWO_HID_bioscom
#endif
#if defined(KEWO_OWN_findfirst) && !defined(findfirst)
/* _dos_findfirst in dos.h is a different token and keeps its name, so a program may define
   findfirst itself and still call the library's _dos_findfirst. */
#define findfirst kewo_hidden_findfirst
#define KEWO_HID_findfirst
#endif
#if defined(KEWO_OWN_findnext) && !defined(findnext)
#define findnext kewo_hidden_findnext
#define KEWO_HID_findnext
#endif
#if defined(KEWO_OWN_fnsplit) && !defined(fnsplit)
#define fnsplit kewo_hidden_fnsplit
#define KEWO_HID_fnsplit
#endif
#if defined(KEWO_OWN_fnmerge) && !defined(fnmerge)
#define fnmerge kewo_hidden_fnmerge
#define KEWO_HID_fnmerge
#endif
#if defined(KEWO_OWN_getcurdir) && !defined(getcurdir)
#define getcurdir kewo_hidden_getcurdir
#define KEWO_HID_getcurdir
#endif
#if defined(KEWO_OWN_getdisk) && !defined(getdisk)
#define getdisk kewo_hidden_getdisk
#define KEWO_HID_getdisk
#endif
#if defined(KEWO_OWN_setdisk) && !defined(setdisk)
#define setdisk kewo_hidden_setdisk
#define KEWO_HID_setdisk
#endif
#if defined(KEWO_OWN_filelength) && !defined(filelength)
#define filelength kewo_hidden_filelength
#define KEWO_HID_filelength
#endif
#if defined(KEWO_OWN_tell) && !defined(tell)
#define tell kewo_hidden_tell
#define KEWO_HID_tell
#endif
#if defined(KEWO_OWN_eof) && !defined(eof)
/* io.h declares eof as int eof(int). A program whose own eof takes a FILE pointer would be a
   conflicting declaration in C; renamed, the header declares kewo_hidden_eof instead, which needs
   no definition as long as nothing calls it. */
#define eof kewo_hidden_eof
#define KEWO_HID_eof
#endif
#if defined(KEWO_OWN_setmode) && !defined(setmode)
#define setmode kewo_hidden_setmode
#define KEWO_HID_setmode
#endif
#if defined(KEWO_OWN_chsize) && !defined(chsize)
#define chsize kewo_hidden_chsize
#define KEWO_HID_chsize
#endif
#if defined(KEWO_OWN_disable) && !defined(disable)
/* Translated inline assembly is not affected by this or the next entry: cli and sti become calls
   of kewo_asm_cli and kewo_asm_sti, not of disable and enable. */
#define disable kewo_hidden_disable
#define KEWO_HID_disable
#endif
#if defined(KEWO_OWN_enable) && !defined(enable)
/* dos.h has void enable(void), so a program's int enable(void) would be refused for its return
   type, in C and in C++ alike, if both stood under one name. */
#define enable kewo_hidden_enable
#define KEWO_HID_enable
#endif
#if defined(KEWO_OWN_ctrlbrk) && !defined(ctrlbrk)
#define ctrlbrk kewo_hidden_ctrlbrk
#define KEWO_HID_ctrlbrk
#endif
#if defined(KEWO_OWN_getcbrk) && !defined(getcbrk)
#define getcbrk kewo_hidden_getcbrk
#define KEWO_HID_getcbrk
#endif
#if defined(KEWO_OWN_setcbrk) && !defined(setcbrk)
#define setcbrk kewo_hidden_setcbrk
#define KEWO_HID_setcbrk
#endif
#if defined(KEWO_OWN_intr) && !defined(intr)
/* Only the function moves aside. struct REGPACK, which dos.h declares for it, is still there under
   its own name for a program that brings its own intr. */
#define intr kewo_hidden_intr
#define KEWO_HID_intr
#endif
#if defined(KEWO_OWN_keep) && !defined(keep)
#define keep kewo_hidden_keep
#define KEWO_HID_keep
#endif
#if defined(KEWO_OWN_getpsp) && !defined(getpsp)
/* The variable _psp is a separate name and remains declared when getpsp is the program's own. */
#define getpsp kewo_hidden_getpsp
#define KEWO_HID_getpsp
#endif
#if defined(KEWO_OWN_harderr) && !defined(harderr)
#define harderr kewo_hidden_harderr
#define KEWO_HID_harderr
#endif
#if defined(KEWO_OWN_hardresume) && !defined(hardresume)
#define hardresume kewo_hidden_hardresume
#define KEWO_HID_hardresume
#endif
#if defined(KEWO_OWN_hardretn) && !defined(hardretn)
#define hardretn kewo_hidden_hardretn
#define KEWO_HID_hardretn
#endif
/* The graphics library: the pixel calls programs wrote for themselves. */
#if defined(KEWO_OWN_putpixel) && !defined(putpixel)
#define putpixel kewo_hidden_putpixel
#define KEWO_HID_putpixel
#endif
#if defined(KEWO_OWN_getpixel) && !defined(getpixel)
/* Apart from putpixel on purpose of the same one-by-one rule: a program that wrote only a faster
   putpixel goes on reading pixels through the library's getpixel. graphics.h puts these renames
   around pc/graphics.h. */
#define getpixel kewo_hidden_getpixel
#define KEWO_HID_getpixel
#endif
