// Program start: the window, its message loop, and the exit status of the game.
#include "app/Main.h"
#include "platform/Application.h"

int main() {
    Application::Initialize(false);
    int exitCode = 0;
    {
        TF form;
        form.Show();
        Application::Run(form, form.DXTimer);
        exitCode = form.ExitCode;
    }
    Application::Finalize();
    return exitCode;
}
