#include "..\MYDEFS.H"
#define TOOL_VALUE 42
