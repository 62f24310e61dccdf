/*
 * Starts and reaps child processes for tests through posix_spawn. Start sets up the child's
 * standard streams, working directory, merged environment and clean signal state, then records the
 * pid and start time. IsRunning, WaitForExit and Kill reap the child and store its wait status and
 * peak memory in the object, and the destructor kills whatever is still running. RunCommand is
 * separate: it runs a command found on PATH, collects its standard output through a pipe until end
 * of file or a deadline, kills it when the deadline passes, and returns the wait status together
 * with the output.
 */
#include "Support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace KilnTest
{
    namespace
    {
        // The caller's environment with someChanges applied, as "NAME=value" texts.
        std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& someChanges)
        {
            // A std::map keeps each name once, so a change replaces the inherited value, and the
            // result comes out sorted by name: PATH=/bin with the change {PATH, /x} gives
            // "PATH=/x".
            std::map<std::string, std::string> variables;
            for (char** entry = environ; entry && *entry; ++entry)
            {
                const std::string text = *entry;
                const size_t equals = text.find('=');
                // Entries without '=' are dropped.
                if (equals != std::string::npos)
                    variables[text.substr(0, equals)] = text.substr(equals + 1);
            }
            for (const auto& [name, value] : someChanges)
                variables[name] = value;
            std::vector<std::string> result;
            for (const auto& [name, value] : variables)
                result.push_back(name + "=" + value);
            return result;
        }

        // Spawn attributes that reset the signals a child relies on and set its mask, so a
        // child never inherits the runner's ignored or blocked signals.
        class CleanSignals
        {
        public:
            // POSIX_SPAWN_SETSIGDEF resets the five listed signals to their default action in the
            // child, and POSIX_SPAWN_SETSIGMASK replaces the inherited mask with someBlocked,
            // which is empty by default.
            explicit CleanSignals(const std::vector<int>& someBlocked = {})
            {
                posix_spawnattr_init(&myAttributes);
                sigset_t defaults, mask;
                sigemptyset(&defaults);
                sigemptyset(&mask);
                for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT})
                    sigaddset(&defaults, signal);
                for (const int signal : someBlocked)
                    sigaddset(&mask, signal);
                posix_spawnattr_setsigdefault(&myAttributes, &defaults);
                posix_spawnattr_setsigmask(&myAttributes, &mask);
                posix_spawnattr_setflags(&myAttributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
            }
            ~CleanSignals() { posix_spawnattr_destroy(&myAttributes); }

            const posix_spawnattr_t* Get() const { return &myAttributes; }

        private:
            posix_spawnattr_t myAttributes;
        };

        // Builds the null-terminated pointer array that posix_spawn expects for argv and envp. The
        // pointers point into someTexts, which must outlive the spawn and must not be resized
        // before it.
        std::vector<char*> Pointers(std::vector<std::string>& someTexts)
        {
            std::vector<char*> pointers;
            for (std::string& text : someTexts)
                pointers.push_back(text.data());
            pointers.push_back(nullptr);
            return pointers;
        }
    }

    ChildProcess::~ChildProcess()
    {
        Kill();
    }

    bool ChildProcess::Start(const Options& someOptions)
    {
        // A previous child is killed and reaped first, then status and memory are reset, so the
        // getters report -1 until the new child is reaped.
        Kill();
        myStatus = -1;
        myPeakResidentKb = -1;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const auto output = [](const std::filesystem::path& aPath) { return aPath.empty() ? std::string("/dev/null") : aPath.string(); };
        const std::string out = output(someOptions.myStdout);
        const std::string err = output(someOptions.myStderr);
        // These file actions run in the child: standard input comes from /dev/null, and stdout and
        // stderr are truncated or created with mode 0644.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!someOptions.myWorkingDirectory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, someOptions.myWorkingDirectory.c_str());

        // argv[0] is the program path itself, followed by the arguments.
        std::vector<std::string> argumentTexts{someOptions.myProgram.string()};
        argumentTexts.insert(argumentTexts.end(), someOptions.myArguments.begin(), someOptions.myArguments.end());
        std::vector<std::string> environmentTexts = MergedEnvironment(someOptions.myEnvironment);
        std::vector<char*> argv = Pointers(argumentTexts);
        std::vector<char*> envp = Pointers(environmentTexts);

        const CleanSignals signals(someOptions.myBlockedSignals);
        pid_t pid = -1;
        // posix_spawn does not search PATH, so myProgram must be a usable path.
        const int result = posix_spawn(&pid, argumentTexts[0].c_str(), &actions, signals.Get(), argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0)
            return false;
        myPid = pid;
        // The start time is taken only once the spawn has succeeded.
        myStartTime = std::chrono::steady_clock::now();
        return true;
    }

    bool ChildProcess::IsRunning()
    {
        if (myPid <= 0)
            return false;
        int status = 0;
        rusage usage{};
        // WNOHANG makes wait4 return 0 while the child runs. When it returns the pid, the status
        // and ru_maxrss, in kilobytes on Linux, are stored and the pid is cleared; any other
        // return counts as still running.
        if (wait4(myPid, &status, WNOHANG, &usage) == myPid)
        {
            myStatus = status;
            myPeakResidentKb = usage.ru_maxrss;
            myPid = -1;
            return false;
        }
        return true;
    }

    int ChildProcess::WaitForExit(std::chrono::milliseconds aLimit)
    {
        // The child is checked every 5 ms until the deadline; a zero limit checks once. Exit
        // status and memory come from IsRunning's reaping.
        const auto end = std::chrono::steady_clock::now() + aLimit;
        for (;;)
        {
            if (!IsRunning())
                return myStatus;
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool ChildProcess::Signal(int aSignal) const
    {
        // True only while a child is known and kill accepted the signal.
        return myPid > 0 && ::kill(myPid, aSignal) == 0;
    }

    void ChildProcess::Kill()
    {
        if (myPid <= 0)
            return;
        ::kill(myPid, SIGKILL);
        int status = 0;
        rusage usage{};
        // A blocking wait after SIGKILL reaps the child, so it is not left as a zombie, and its
        // status and peak memory are still recorded.
        if (wait4(myPid, &status, 0, &usage) == myPid)
        {
            myStatus = status;
            myPeakResidentKb = usage.ru_maxrss;
        }
        myPid = -1;
    }

    bool CommandResult::Succeeded() const
    {
        // Only a normal exit with code 0 counts; death by a signal, a failed start and a timeout
        // (-1) do not.
        return myStatus != -1 && WIFEXITED(myStatus) && WEXITSTATUS(myStatus) == 0;
    }

    CommandResult RunCommand(const std::vector<std::string>& someArguments, std::chrono::milliseconds aLimit)
    {
        CommandResult result;
        if (someArguments.empty())
            return result;
        int pipeEnds[2];
        // O_CLOEXEC keeps both pipe ends out of the child; the dup2 below gives the child a copy
        // on stdout, which does not keep the flag. Stderr stays the caller's.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return result;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        std::vector<std::string> texts = someArguments;
        std::vector<char*> argv = Pointers(texts);
        const CleanSignals signals;
        pid_t pid = -1;
        // posix_spawnp searches PATH for texts[0], and the child gets the caller's environment
        // unchanged.
        const int spawned = posix_spawnp(&pid, texts[0].c_str(), &actions, signals.Get(), argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end right away: otherwise read would never see end of file
        // and the loop would always run until the deadline.
        close(pipeEnds[1]);
        if (spawned != 0)
        {
            close(pipeEnds[0]);
            return result;
        }

        const auto end = std::chrono::steady_clock::now() + aLimit;
        bool timedOut = false;
        for (;;)
        {
            // The remaining time is recomputed on each pass, so an interrupted or empty poll never
            // extends the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
            {
                timedOut = true;
                break;
            }
            pollfd fd{pipeEnds[0], POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                continue;
            char buffer[4096];
            const ssize_t size = read(pipeEnds[0], buffer, sizeof(buffer));
            if (size < 0 && errno == EINTR)
                continue;
            // A read of 0 is end of file, since every write end is closed once the child exits or
            // closes stdout.
            if (size <= 0)
                break;
            result.myOutput.append(buffer, static_cast<size_t>(size));
        }
        close(pipeEnds[0]);
        // The child is killed only on a timeout; either way waitpid reaps it, and a timed-out run
        // reports -1 while keeping the output already read.
        if (timedOut)
            ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        result.myStatus = timedOut ? -1 : status;
        return result;
    }
}
