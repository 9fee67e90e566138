/* The smoke test's own settings. */
#define FRAME_COLOUR YELLOW
