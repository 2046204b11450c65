// Vistrel, the help viewer as it ships: the application and nothing else.
#include "viewer/app/vistrel_app.h"

wxIMPLEMENT_APP(CVistrelApp);
