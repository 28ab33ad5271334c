/* The reference encoder is a single header; its code is compiled here, once. */
#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>
