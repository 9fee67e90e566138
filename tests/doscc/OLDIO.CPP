// C++ as its compilers of the time took it: the old stream headers, names
// in the global namespace, file streams with DOS names, a for statement's
// variable seen after the loop, void main.
#include <iostream.h>
#include <iomanip.h>
#include <fstream.h>
#include <strstrea.h>
#include <string.h>
#include <stdio.h>

int find(int *a, int n, int v)
{
    for (int i = 0; i < n; i++)
        if (a[i] == v)
            break;
    return i;
}

void main()
{
    char buf[32];
    ostrstream os(buf, sizeof buf);
    os << "old" << ends;
    char *name = "streams";
    int a[] = {4, 5, 6};
    for (int j = 0; j < 2; j++) {}
    for (int j = 0; j < 2; j++) {}
    ofstream out("OldIo.Tmp");
    out << "kept";
    out.close();
    char word[8] = "lost";
    ifstream in("oldio.tmp");
    in >> word;
    in.close();
    remove("OLDIO.TMP");
    cout << setw(5) << 42 << " " << buf << " " << strlen(buf) << " " << name << " " << find(a, 3, 6) << " " << word << endl;
}
