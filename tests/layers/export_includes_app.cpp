// Compiled with the export layer's settings by a test that expects this to fail: the export layer
// is lent what it needs and never sees the application object.
#include "app/App.h"
