/* DOSPATH.C - a program's own file calls with DOS names: another case,
   backslashes, drive letters. Its files: KAYNAK01.XCP, Data/level.dat and,
   on drive D:, README.TXT; OUTSIDE.TXT beside C:'s root. */
#include <stdio.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <dir.h>
#include <sys\stat.h>

show(name, mode)
char *name, *mode;
{
    char line[40];
    FILE *f = fopen(name, mode);
    if (!f) {
        printf("%s: %s\n", name, errno == ENOENT ? "not found" : "error");
        return;
    }
    if (!fgets(line, sizeof line, f)) line[0] = 0;
    fclose(f);
    printf("%s: %s", name, line);
}

main()
{
    char cwd[80];
    struct stat st;
    int fd;
    FILE *f;

    show("kaynak01.xcp", "r");
    show("DATA\\LEVEL.DAT", "r");
    show("c:\\data\\Level.Dat", "r");
    show("D:\\readme.txt", "r");
    show("E:\\README.TXT", "r");
    show("C:\\..\\..\\OUTSIDE.TXT", "r");

    f = fopen("NewFile.TXT", "w");
    fputs("new\n", f);
    fclose(f);
    show("NEWFILE.TXT", "r");
    fclose(fopen("Kept.Dat", "w"));
    printf("rename %d\n", rename("newfile.txt", "data\\Renamed.Txt"));
    fd = stat("DATA\\RENAMED.TXT", &st);
    printf("stat %d %ld\n", fd, (long)st.st_size);
    printf("access %d", access("C:\\KAYNAK01.XCP", 0));
    printf(" %d\n", access("D:\\NONE", 0));
    fd = open("data\\renamed.txt", O_RDONLY);
    printf("open %d\n", fd >= 0);
    close(fd);
    printf("remove %d", remove("DATA\\renamed.TXT"));
    printf(" %d\n", unlink("Data\\Renamed.txt"));

    printf("mkdir %d\n", mkdir("Saves"));
    printf("chdir %d\n", chdir("SAVES"));
    getcwd(cwd, sizeof cwd);
    printf("cwd %s\n", cwd);
    show("..\\kaynak01.xcp", "r");
    chdir("..");
    printf("rmdir %d\n", rmdir("saves"));
    return 0;
}
