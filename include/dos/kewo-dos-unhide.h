/* The names kewo-dos-hide.h put aside, back to the program's own. */
#ifdef KEWO_OWN_rand
#undef rand
#endif
#ifdef KEWO_OWN_srand
#undef srand
#endif
#ifdef KEWO_OWN_random
#undef random
#endif
#ifdef KEWO_OWN_randomize
#undef randomize
#endif
#ifdef KEWO_OWN_itoa
#undef itoa
#endif
#ifdef KEWO_OWN_ltoa
#undef ltoa
#endif
#ifdef KEWO_OWN_ultoa
#undef ultoa
#endif
#ifdef KEWO_OWN_flushall
#undef flushall
#endif
#ifdef KEWO_OWN_strupr
#undef strupr
#endif
#ifdef KEWO_OWN_strlwr
#undef strlwr
#endif
#ifdef KEWO_OWN_strrev
#undef strrev
#endif
#ifdef KEWO_OWN_strset
#undef strset
#endif
#ifdef KEWO_OWN_strnset
#undef strnset
#endif
#ifdef KEWO_OWN_stricmp
#undef stricmp
#endif
#ifdef KEWO_OWN_strcmpi
#undef strcmpi
#endif
#ifdef KEWO_OWN_strnicmp
#undef strnicmp
#endif
#ifdef KEWO_OWN_strncmpi
#undef strncmpi
#endif
#ifdef KEWO_OWN_memicmp
#undef memicmp
#endif
#ifdef KEWO_OWN_movmem
#undef movmem
#endif
#ifdef KEWO_OWN_setmem
#undef setmem
#endif
#ifdef KEWO_OWN_farmalloc
#undef farmalloc
#endif
#ifdef KEWO_OWN_farcalloc
#undef farcalloc
#endif
#ifdef KEWO_OWN_farrealloc
#undef farrealloc
#endif
#ifdef KEWO_OWN_farfree
#undef farfree
#endif
#ifdef KEWO_OWN_coreleft
#undef coreleft
#endif
#ifdef KEWO_OWN_farcoreleft
#undef farcoreleft
#endif
#ifdef KEWO_OWN_kbhit
#undef kbhit
#endif
#ifdef KEWO_OWN_getch
#undef getch
#endif
#ifdef KEWO_OWN_getche
#undef getche
#endif
#ifdef KEWO_OWN_ungetch
#undef ungetch
#endif
#ifdef KEWO_OWN_window
#undef window
#endif
#ifdef KEWO_OWN_clrscr
#undef clrscr
#endif
#ifdef KEWO_OWN_clreol
#undef clreol
#endif
#ifdef KEWO_OWN_delline
#undef delline
#endif
#ifdef KEWO_OWN_insline
#undef insline
#endif
#ifdef KEWO_OWN_gotoxy
#undef gotoxy
#endif
#ifdef KEWO_OWN_wherex
#undef wherex
#endif
#ifdef KEWO_OWN_wherey
#undef wherey
#endif
#ifdef KEWO_OWN_textcolor
#undef textcolor
#endif
#ifdef KEWO_OWN_textbackground
#undef textbackground
#endif
#ifdef KEWO_OWN_textattr
#undef textattr
#endif
#ifdef KEWO_OWN_highvideo
#undef highvideo
#endif
#ifdef KEWO_OWN_lowvideo
#undef lowvideo
#endif
#ifdef KEWO_OWN_normvideo
#undef normvideo
#endif
#ifdef KEWO_OWN_textmode
#undef textmode
#endif
#ifdef KEWO_OWN__setcursortype
#undef _setcursortype
#endif
#ifdef KEWO_OWN_cprintf
#undef cprintf
#endif
#ifdef KEWO_OWN_cputs
#undef cputs
#endif
#ifdef KEWO_OWN_putch
#undef putch
#endif
#ifdef KEWO_OWN_cgets
#undef cgets
#endif
#ifdef KEWO_OWN_cscanf
#undef cscanf
#endif
#ifdef KEWO_OWN_puttext
#undef puttext
#endif
#ifdef KEWO_OWN_movetext
#undef movetext
#endif
#ifdef KEWO_OWN_gettextinfo
#undef gettextinfo
#endif
#ifdef KEWO_OWN_getpass
#undef getpass
#endif
#ifdef KEWO_OWN_LASTMODE
#undef LASTMODE
#endif
#ifdef KEWO_OWN_BW40
#undef BW40
#endif
#ifdef KEWO_OWN_C40
#undef C40
#endif
#ifdef KEWO_OWN_BW80
#undef BW80
#endif
#ifdef KEWO_OWN_C80
#undef C80
#endif
#ifdef KEWO_OWN_MONO
#undef MONO
#endif
#ifdef KEWO_OWN_C4350
#undef C4350
#endif
#ifdef KEWO_OWN_text_info
#undef text_info
#endif
#ifdef KEWO_OWN_text_modes
#undef text_modes
#endif
#ifdef KEWO_OWN_delay
#undef delay
#endif
#ifdef KEWO_OWN_sound
#undef sound
#endif
#ifdef KEWO_OWN_nosound
#undef nosound
#endif
#ifdef KEWO_OWN_gettime
#undef gettime
#endif
#ifdef KEWO_OWN_inportb
#undef inportb
#endif
#ifdef KEWO_OWN_outportb
#undef outportb
#endif
#ifdef KEWO_OWN_inport
#undef inport
#endif
#ifdef KEWO_OWN_outport
#undef outport
#endif
#ifdef KEWO_OWN_inp
#undef inp
#endif
#ifdef KEWO_OWN_outp
#undef outp
#endif
#ifdef KEWO_OWN_bioskey
#undef bioskey
#endif
#ifdef KEWO_OWN_biostime
#undef biostime
#endif
#ifdef KEWO_OWN_biosprint
#undef biosprint
#endif
#ifdef KEWO_OWN_biosequip
#undef biosequip
#endif
#ifdef KEWO_OWN_biosmemory
#undef biosmemory
#endif
#ifdef KEWO_OWN_bioscom
#undef bioscom
#endif
#ifdef KEWO_OWN_findfirst
#undef findfirst
#endif
#ifdef KEWO_OWN_findnext
#undef findnext
#endif
#ifdef KEWO_OWN_fnsplit
#undef fnsplit
#endif
#ifdef KEWO_OWN_fnmerge
#undef fnmerge
#endif
#ifdef KEWO_OWN_getcurdir
#undef getcurdir
#endif
#ifdef KEWO_OWN_getdisk
#undef getdisk
#endif
#ifdef KEWO_OWN_setdisk
#undef setdisk
#endif
#ifdef KEWO_OWN_filelength
#undef filelength
#endif
#ifdef KEWO_OWN_tell
#undef tell
#endif
#ifdef KEWO_OWN_eof
#undef eof
#endif
#ifdef KEWO_OWN_setmode
#undef setmode
#endif
#ifdef KEWO_OWN_chsize
#undef chsize
#endif
#ifdef KEWO_OWN_disable
#undef disable
#endif
#ifdef KEWO_OWN_enable
#undef enable
#endif
#ifdef KEWO_OWN_ctrlbrk
#undef ctrlbrk
#endif
#ifdef KEWO_OWN_getcbrk
#undef getcbrk
#endif
#ifdef KEWO_OWN_setcbrk
#undef setcbrk
#endif
#ifdef KEWO_OWN_intr
#undef intr
#endif
#ifdef KEWO_OWN_keep
#undef keep
#endif
#ifdef KEWO_OWN_getpsp
#undef getpsp
#endif
#ifdef KEWO_OWN_harderr
#undef harderr
#endif
#ifdef KEWO_OWN_hardresume
#undef hardresume
#endif
#ifdef KEWO_OWN_hardretn
#undef hardretn
#endif
