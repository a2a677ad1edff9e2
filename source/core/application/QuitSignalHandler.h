#pragma once
// Ends the run through its normal shutdown when the terminal interrupts or terminates the program.
// The handlers only set the application's quit flag, however often and late a signal comes: while
// this object lives the application does too, and its end puts the earlier handlers back before it
// lets go of the application.
class Application;

class QuitSignalHandler
{
public:
    explicit QuitSignalHandler(Application& application);
    ~QuitSignalHandler();
    QuitSignalHandler(const QuitSignalHandler&) = delete;
    QuitSignalHandler& operator=(const QuitSignalHandler&) = delete;

private:
    using Handler = void (*)(int);
    Handler m_PreviousInterruptHandler;
    Handler m_PreviousTerminateHandler;
};
