// C++ as its compilers of the time took it: the old stream headers, names
// in the global namespace, void main.
#include <iostream.h>
#include <iomanip.h>
#include <fstream.h>
#include <strstrea.h>
#include <string.h>

void main()
{
    char buf[32];
    ostrstream os(buf, sizeof buf);
    os << "old" << ends;
    char *name = "streams";
    cout << setw(5) << 42 << " " << buf << " " << strlen(buf) << " " << name << endl;
}
