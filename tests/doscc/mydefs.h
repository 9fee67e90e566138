#ifndef MYDEFS_H
#define MYDEFS_H
#define NAME "mydefs"
int triple();
#endif
