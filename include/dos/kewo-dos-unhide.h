/* The names kewo-dos-hide.h put aside, back to the program's own. */
#ifdef KEWO_HID_rand
#undef rand
#undef KEWO_HID_rand
#endif
#ifdef KEWO_HID_srand
#undef srand
#undef KEWO_HID_srand
#endif
#ifdef KEWO_HID_random
#undef random
#undef KEWO_HID_random
#endif
#ifdef KEWO_HID_randomize
#undef randomize
#undef KEWO_HID_randomize
#endif
#ifdef KEWO_HID_itoa
#undef itoa
#undef KEWO_HID_itoa
#endif
#ifdef KEWO_HID_ltoa
#undef ltoa
#undef KEWO_HID_ltoa
#endif
#ifdef KEWO_HID_ultoa
#undef ultoa
#undef KEWO_HID_ultoa
#endif
#ifdef KEWO_HID_flushall
#undef flushall
#undef KEWO_HID_flushall
#endif
#ifdef KEWO_HID_strupr
#undef strupr
#undef KEWO_HID_strupr
#endif
#ifdef KEWO_HID_strlwr
#undef strlwr
#undef KEWO_HID_strlwr
#endif
#ifdef KEWO_HID_strrev
#undef strrev
#undef KEWO_HID_strrev
#endif
#ifdef KEWO_HID_strset
#undef strset
#undef KEWO_HID_strset
#endif
#ifdef KEWO_HID_strnset
#undef strnset
#undef KEWO_HID_strnset
#endif
#ifdef KEWO_HID_stricmp
#undef stricmp
#undef KEWO_HID_stricmp
#endif
#ifdef KEWO_HID_strcmpi
#undef strcmpi
#undef KEWO_HID_strcmpi
#endif
#ifdef KEWO_HID_strnicmp
#undef strnicmp
#undef KEWO_HID_strnicmp
#endif
#ifdef KEWO_HID_strncmpi
#undef strncmpi
#undef KEWO_HID_strncmpi
#endif
#ifdef KEWO_HID_memicmp
#undef memicmp
#undef KEWO_HID_memicmp
#endif
#ifdef KEWO_HID_movmem
#undef movmem
#undef KEWO_HID_movmem
#endif
#ifdef KEWO_HID_setmem
#undef setmem
#undef KEWO_HID_setmem
#endif
#ifdef KEWO_HID_farmalloc
#undef farmalloc
#undef KEWO_HID_farmalloc
#endif
#ifdef KEWO_HID_farcalloc
#undef farcalloc
#undef KEWO_HID_farcalloc
#endif
#ifdef KEWO_HID_farrealloc
#undef farrealloc
#undef KEWO_HID_farrealloc
#endif
#ifdef KEWO_HID_farfree
#undef farfree
#undef KEWO_HID_farfree
#endif
#ifdef KEWO_HID_coreleft
#undef coreleft
#undef KEWO_HID_coreleft
#endif
#ifdef KEWO_HID_farcoreleft
#undef farcoreleft
#undef KEWO_HID_farcoreleft
#endif
#ifdef KEWO_HID_kbhit
#undef kbhit
#undef KEWO_HID_kbhit
#endif
#ifdef KEWO_HID_getch
#undef getch
#undef KEWO_HID_getch
#endif
#ifdef KEWO_HID_getche
#undef getche
#undef KEWO_HID_getche
#endif
#ifdef KEWO_HID_ungetch
#undef ungetch
#undef KEWO_HID_ungetch
#endif
#ifdef KEWO_HID_window
#undef window
#undef KEWO_HID_window
#endif
#ifdef KEWO_HID_clrscr
#undef clrscr
#undef KEWO_HID_clrscr
#endif
#ifdef KEWO_HID_clreol
#undef clreol
#undef KEWO_HID_clreol
#endif
#ifdef KEWO_HID_delline
#undef delline
#undef KEWO_HID_delline
#endif
#ifdef KEWO_HID_insline
#undef insline
#undef KEWO_HID_insline
#endif
#ifdef KEWO_HID_gotoxy
#undef gotoxy
#undef KEWO_HID_gotoxy
#endif
#ifdef KEWO_HID_wherex
#undef wherex
#undef KEWO_HID_wherex
#endif
#ifdef KEWO_HID_wherey
#undef wherey
#undef KEWO_HID_wherey
#endif
#ifdef KEWO_HID_textcolor
#undef textcolor
#undef KEWO_HID_textcolor
#endif
#ifdef KEWO_HID_textbackground
#undef textbackground
#undef KEWO_HID_textbackground
#endif
#ifdef KEWO_HID_textattr
#undef textattr
#undef KEWO_HID_textattr
#endif
#ifdef KEWO_HID_highvideo
#undef highvideo
#undef KEWO_HID_highvideo
#endif
#ifdef KEWO_HID_lowvideo
#undef lowvideo
#undef KEWO_HID_lowvideo
#endif
#ifdef KEWO_HID_normvideo
#undef normvideo
#undef KEWO_HID_normvideo
#endif
#ifdef KEWO_HID_textmode
#undef textmode
#undef KEWO_HID_textmode
#endif
#ifdef KEWO_HID__setcursortype
#undef _setcursortype
#undef KEWO_HID__setcursortype
#endif
#ifdef KEWO_HID_cprintf
#undef cprintf
#undef KEWO_HID_cprintf
#endif
#ifdef KEWO_HID_cputs
#undef cputs
#undef KEWO_HID_cputs
#endif
#ifdef KEWO_HID_putch
#undef putch
#undef KEWO_HID_putch
#endif
#ifdef KEWO_HID_cgets
#undef cgets
#undef KEWO_HID_cgets
#endif
#ifdef KEWO_HID_cscanf
#undef cscanf
#undef KEWO_HID_cscanf
#endif
#ifdef KEWO_HID_puttext
#undef puttext
#undef KEWO_HID_puttext
#endif
#ifdef KEWO_HID_movetext
#undef movetext
#undef KEWO_HID_movetext
#endif
#ifdef KEWO_HID_gettextinfo
#undef gettextinfo
#undef KEWO_HID_gettextinfo
#endif
#ifdef KEWO_HID_getpass
#undef getpass
#undef KEWO_HID_getpass
#endif
#ifdef KEWO_HID_LASTMODE
#undef LASTMODE
#undef KEWO_HID_LASTMODE
#endif
#ifdef KEWO_HID_BW40
#undef BW40
#undef KEWO_HID_BW40
#endif
#ifdef KEWO_HID_C40
#undef C40
#undef KEWO_HID_C40
#endif
#ifdef KEWO_HID_BW80
#undef BW80
#undef KEWO_HID_BW80
#endif
#ifdef KEWO_HID_C80
#undef C80
#undef KEWO_HID_C80
#endif
#ifdef KEWO_HID_MONO
#undef MONO
#undef KEWO_HID_MONO
#endif
#ifdef KEWO_HID_C4350
#undef C4350
#undef KEWO_HID_C4350
#endif
#ifdef KEWO_HID_text_info
#undef text_info
#undef KEWO_HID_text_info
#endif
#ifdef KEWO_HID_text_modes
#undef text_modes
#undef KEWO_HID_text_modes
#endif
#ifdef KEWO_HID_delay
#undef delay
#undef KEWO_HID_delay
#endif
#ifdef KEWO_HID_sound
#undef sound
#undef KEWO_HID_sound
#endif
#ifdef KEWO_HID_nosound
#undef nosound
#undef KEWO_HID_nosound
#endif
#ifdef KEWO_HID_gettime
#undef gettime
#undef KEWO_HID_gettime
#endif
#ifdef KEWO_HID_inportb
#undef inportb
#undef KEWO_HID_inportb
#endif
#ifdef KEWO_HID_outportb
#undef outportb
#undef KEWO_HID_outportb
#endif
#ifdef KEWO_HID_inport
#undef inport
#undef KEWO_HID_inport
#endif
#ifdef KEWO_HID_outport
#undef outport
#undef KEWO_HID_outport
#endif
#ifdef KEWO_HID_inp
#undef inp
#undef KEWO_HID_inp
#endif
#ifdef KEWO_HID_outp
#undef outp
#undef KEWO_HID_outp
#endif
#ifdef KEWO_HID_bioskey
#undef bioskey
#undef KEWO_HID_bioskey
#endif
#ifdef KEWO_HID_biostime
#undef biostime
#undef KEWO_HID_biostime
#endif
#ifdef KEWO_HID_biosprint
#undef biosprint
#undef KEWO_HID_biosprint
#endif
#ifdef KEWO_HID_biosequip
#undef biosequip
#undef KEWO_HID_biosequip
#endif
#ifdef KEWO_HID_biosmemory
#undef biosmemory
#undef KEWO_HID_biosmemory
#endif
#ifdef KEWO_HID_bioscom
#undef bioscom
#undef KEWO_HID_bioscom
#endif
#ifdef KEWO_HID_findfirst
#undef findfirst
#undef KEWO_HID_findfirst
#endif
#ifdef KEWO_HID_findnext
#undef findnext
#undef KEWO_HID_findnext
#endif
#ifdef KEWO_HID_fnsplit
#undef fnsplit
#undef KEWO_HID_fnsplit
#endif
#ifdef KEWO_HID_fnmerge
#undef fnmerge
#undef KEWO_HID_fnmerge
#endif
#ifdef KEWO_HID_getcurdir
#undef getcurdir
#undef KEWO_HID_getcurdir
#endif
#ifdef KEWO_HID_getdisk
#undef getdisk
#undef KEWO_HID_getdisk
#endif
#ifdef KEWO_HID_setdisk
#undef setdisk
#undef KEWO_HID_setdisk
#endif
#ifdef KEWO_HID_filelength
#undef filelength
#undef KEWO_HID_filelength
#endif
#ifdef KEWO_HID_tell
#undef tell
#undef KEWO_HID_tell
#endif
#ifdef KEWO_HID_eof
#undef eof
#undef KEWO_HID_eof
#endif
#ifdef KEWO_HID_setmode
#undef setmode
#undef KEWO_HID_setmode
#endif
#ifdef KEWO_HID_chsize
#undef chsize
#undef KEWO_HID_chsize
#endif
#ifdef KEWO_HID_disable
#undef disable
#undef KEWO_HID_disable
#endif
#ifdef KEWO_HID_enable
#undef enable
#undef KEWO_HID_enable
#endif
#ifdef KEWO_HID_ctrlbrk
#undef ctrlbrk
#undef KEWO_HID_ctrlbrk
#endif
#ifdef KEWO_HID_getcbrk
#undef getcbrk
#undef KEWO_HID_getcbrk
#endif
#ifdef KEWO_HID_setcbrk
#undef setcbrk
#undef KEWO_HID_setcbrk
#endif
#ifdef KEWO_HID_intr
#undef intr
#undef KEWO_HID_intr
#endif
#ifdef KEWO_HID_keep
#undef keep
#undef KEWO_HID_keep
#endif
#ifdef KEWO_HID_getpsp
#undef getpsp
#undef KEWO_HID_getpsp
#endif
#ifdef KEWO_HID_harderr
#undef harderr
#undef KEWO_HID_harderr
#endif
#ifdef KEWO_HID_hardresume
#undef hardresume
#undef KEWO_HID_hardresume
#endif
#ifdef KEWO_HID_hardretn
#undef hardretn
#undef KEWO_HID_hardretn
#endif
#ifdef KEWO_HID_putpixel
#undef putpixel
#undef KEWO_HID_putpixel
#endif
#ifdef KEWO_HID_getpixel
#undef getpixel
#undef KEWO_HID_getpixel
#endif
