/* The library's names a program may define itself. kewo-cc
   defines KEWO_OWN_name for each name a source defines; the DOS headers
   include this before their declarations, so that those go under another
   name and the program's own definition stands alone. */
#ifdef KEWO_OWN_rand
#define rand kewo_hidden_rand
#endif
#ifdef KEWO_OWN_srand
#define srand kewo_hidden_srand
#endif
#ifdef KEWO_OWN_random
#define random kewo_hidden_random
#endif
#ifdef KEWO_OWN_randomize
#define randomize kewo_hidden_randomize
#endif
#ifdef KEWO_OWN_itoa
#define itoa kewo_hidden_itoa
#endif
#ifdef KEWO_OWN_ltoa
#define ltoa kewo_hidden_ltoa
#endif
#ifdef KEWO_OWN_ultoa
#define ultoa kewo_hidden_ultoa
#endif
#ifdef KEWO_OWN_flushall
#define flushall kewo_hidden_flushall
#endif
#ifdef KEWO_OWN_strupr
#define strupr kewo_hidden_strupr
#endif
#ifdef KEWO_OWN_strlwr
#define strlwr kewo_hidden_strlwr
#endif
#ifdef KEWO_OWN_strrev
#define strrev kewo_hidden_strrev
#endif
#ifdef KEWO_OWN_strset
#define strset kewo_hidden_strset
#endif
#ifdef KEWO_OWN_strnset
#define strnset kewo_hidden_strnset
#endif
#ifdef KEWO_OWN_stricmp
#define stricmp kewo_hidden_stricmp
#endif
#ifdef KEWO_OWN_strcmpi
#define strcmpi kewo_hidden_strcmpi
#endif
#ifdef KEWO_OWN_strnicmp
#define strnicmp kewo_hidden_strnicmp
#endif
#ifdef KEWO_OWN_strncmpi
#define strncmpi kewo_hidden_strncmpi
#endif
#ifdef KEWO_OWN_memicmp
#define memicmp kewo_hidden_memicmp
#endif
#ifdef KEWO_OWN_movmem
#define movmem kewo_hidden_movmem
#endif
#ifdef KEWO_OWN_setmem
#define setmem kewo_hidden_setmem
#endif
#ifdef KEWO_OWN_farmalloc
#define farmalloc kewo_hidden_farmalloc
#endif
#ifdef KEWO_OWN_farcalloc
#define farcalloc kewo_hidden_farcalloc
#endif
#ifdef KEWO_OWN_farrealloc
#define farrealloc kewo_hidden_farrealloc
#endif
#ifdef KEWO_OWN_farfree
#define farfree kewo_hidden_farfree
#endif
#ifdef KEWO_OWN_coreleft
#define coreleft kewo_hidden_coreleft
#endif
#ifdef KEWO_OWN_farcoreleft
#define farcoreleft kewo_hidden_farcoreleft
#endif
#ifdef KEWO_OWN_kbhit
#define kbhit kewo_hidden_kbhit
#endif
#ifdef KEWO_OWN_getch
#define getch kewo_hidden_getch
#endif
#ifdef KEWO_OWN_getche
#define getche kewo_hidden_getche
#endif
#ifdef KEWO_OWN_ungetch
#define ungetch kewo_hidden_ungetch
#endif
#ifdef KEWO_OWN_window
#define window kewo_hidden_window
#endif
#ifdef KEWO_OWN_clrscr
#define clrscr kewo_hidden_clrscr
#endif
#ifdef KEWO_OWN_clreol
#define clreol kewo_hidden_clreol
#endif
#ifdef KEWO_OWN_delline
#define delline kewo_hidden_delline
#endif
#ifdef KEWO_OWN_insline
#define insline kewo_hidden_insline
#endif
#ifdef KEWO_OWN_gotoxy
#define gotoxy kewo_hidden_gotoxy
#endif
#ifdef KEWO_OWN_wherex
#define wherex kewo_hidden_wherex
#endif
#ifdef KEWO_OWN_wherey
#define wherey kewo_hidden_wherey
#endif
#ifdef KEWO_OWN_textcolor
#define textcolor kewo_hidden_textcolor
#endif
#ifdef KEWO_OWN_textbackground
#define textbackground kewo_hidden_textbackground
#endif
#ifdef KEWO_OWN_textattr
#define textattr kewo_hidden_textattr
#endif
#ifdef KEWO_OWN_highvideo
#define highvideo kewo_hidden_highvideo
#endif
#ifdef KEWO_OWN_lowvideo
#define lowvideo kewo_hidden_lowvideo
#endif
#ifdef KEWO_OWN_normvideo
#define normvideo kewo_hidden_normvideo
#endif
#ifdef KEWO_OWN_textmode
#define textmode kewo_hidden_textmode
#endif
#ifdef KEWO_OWN__setcursortype
#define _setcursortype kewo_hidden__setcursortype
#endif
#ifdef KEWO_OWN_cprintf
#define cprintf kewo_hidden_cprintf
#endif
#ifdef KEWO_OWN_cputs
#define cputs kewo_hidden_cputs
#endif
#ifdef KEWO_OWN_putch
#define putch kewo_hidden_putch
#endif
#ifdef KEWO_OWN_cgets
#define cgets kewo_hidden_cgets
#endif
#ifdef KEWO_OWN_cscanf
#define cscanf kewo_hidden_cscanf
#endif
#ifdef KEWO_OWN_puttext
#define puttext kewo_hidden_puttext
#endif
#ifdef KEWO_OWN_movetext
#define movetext kewo_hidden_movetext
#endif
#ifdef KEWO_OWN_gettextinfo
#define gettextinfo kewo_hidden_gettextinfo
#endif
#ifdef KEWO_OWN_getpass
#define getpass kewo_hidden_getpass
#endif
#ifdef KEWO_OWN_LASTMODE
#define LASTMODE kewo_hidden_LASTMODE
#endif
#ifdef KEWO_OWN_BW40
#define BW40 kewo_hidden_BW40
#endif
#ifdef KEWO_OWN_C40
#define C40 kewo_hidden_C40
#endif
#ifdef KEWO_OWN_BW80
#define BW80 kewo_hidden_BW80
#endif
#ifdef KEWO_OWN_C80
#define C80 kewo_hidden_C80
#endif
#ifdef KEWO_OWN_MONO
#define MONO kewo_hidden_MONO
#endif
#ifdef KEWO_OWN_C4350
#define C4350 kewo_hidden_C4350
#endif
#ifdef KEWO_OWN_text_info
#define text_info kewo_hidden_text_info
#endif
#ifdef KEWO_OWN_text_modes
#define text_modes kewo_hidden_text_modes
#endif
#ifdef KEWO_OWN_delay
#define delay kewo_hidden_delay
#endif
#ifdef KEWO_OWN_sound
#define sound kewo_hidden_sound
#endif
#ifdef KEWO_OWN_nosound
#define nosound kewo_hidden_nosound
#endif
#ifdef KEWO_OWN_gettime
#define gettime kewo_hidden_gettime
#endif
#ifdef KEWO_OWN_inportb
#define inportb kewo_hidden_inportb
#endif
#ifdef KEWO_OWN_outportb
#define outportb kewo_hidden_outportb
#endif
#ifdef KEWO_OWN_inport
#define inport kewo_hidden_inport
#endif
#ifdef KEWO_OWN_outport
#define outport kewo_hidden_outport
#endif
#ifdef KEWO_OWN_inp
#define inp kewo_hidden_inp
#endif
#ifdef KEWO_OWN_outp
#define outp kewo_hidden_outp
#endif
#ifdef KEWO_OWN_bioskey
#define bioskey kewo_hidden_bioskey
#endif
#ifdef KEWO_OWN_biostime
#define biostime kewo_hidden_biostime
#endif
#ifdef KEWO_OWN_biosprint
#define biosprint kewo_hidden_biosprint
#endif
#ifdef KEWO_OWN_biosequip
#define biosequip kewo_hidden_biosequip
#endif
#ifdef KEWO_OWN_biosmemory
#define biosmemory kewo_hidden_biosmemory
#endif
#ifdef KEWO_OWN_bioscom
#define bioscom kewo_hidden_bioscom
#endif
#ifdef KEWO_OWN_findfirst
#define findfirst kewo_hidden_findfirst
#endif
#ifdef KEWO_OWN_findnext
#define findnext kewo_hidden_findnext
#endif
#ifdef KEWO_OWN_fnsplit
#define fnsplit kewo_hidden_fnsplit
#endif
#ifdef KEWO_OWN_fnmerge
#define fnmerge kewo_hidden_fnmerge
#endif
#ifdef KEWO_OWN_getcurdir
#define getcurdir kewo_hidden_getcurdir
#endif
#ifdef KEWO_OWN_getdisk
#define getdisk kewo_hidden_getdisk
#endif
#ifdef KEWO_OWN_setdisk
#define setdisk kewo_hidden_setdisk
#endif
#ifdef KEWO_OWN_filelength
#define filelength kewo_hidden_filelength
#endif
#ifdef KEWO_OWN_tell
#define tell kewo_hidden_tell
#endif
#ifdef KEWO_OWN_eof
#define eof kewo_hidden_eof
#endif
#ifdef KEWO_OWN_setmode
#define setmode kewo_hidden_setmode
#endif
#ifdef KEWO_OWN_chsize
#define chsize kewo_hidden_chsize
#endif
#ifdef KEWO_OWN_disable
#define disable kewo_hidden_disable
#endif
#ifdef KEWO_OWN_enable
#define enable kewo_hidden_enable
#endif
#ifdef KEWO_OWN_ctrlbrk
#define ctrlbrk kewo_hidden_ctrlbrk
#endif
#ifdef KEWO_OWN_getcbrk
#define getcbrk kewo_hidden_getcbrk
#endif
#ifdef KEWO_OWN_setcbrk
#define setcbrk kewo_hidden_setcbrk
#endif
#ifdef KEWO_OWN_intr
#define intr kewo_hidden_intr
#endif
#ifdef KEWO_OWN_keep
#define keep kewo_hidden_keep
#endif
#ifdef KEWO_OWN_getpsp
#define getpsp kewo_hidden_getpsp
#endif
#ifdef KEWO_OWN_harderr
#define harderr kewo_hidden_harderr
#endif
#ifdef KEWO_OWN_hardresume
#define hardresume kewo_hidden_hardresume
#endif
#ifdef KEWO_OWN_hardretn
#define hardretn kewo_hidden_hardretn
#endif
