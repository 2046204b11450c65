// Vistrel, the help viewer as it ships: the application and nothing else.
#include "viewer/app/vistrel_app.h"

int main(int argc, char** argv) { return VistrelMain<CVistrelApp>(argc, argv); }
