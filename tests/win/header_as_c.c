/* Hosts written in C include the public header too; this file fails the build when the
 * header stops being strict C. */
#include "include/spectro_driver.h"
