// The program's entry point: builds the game's application and runs it. The command line is not
// read. A start that fails (settings naming a back end this program lacks) exits with status 1.
#include "KestamorApp.h"
#include "core/application/QuitSignalHandler.h"

int main()
{
    KestamorApp application;
    bool bStarted = false;
    {
        QuitSignalHandler quitOnSignal(application);
        bStarted = application.Run();
    }
    return bStarted ? 0 : 1;
}
