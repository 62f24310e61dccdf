/*
 * Registered paths go into two maps: callbacks under a separator-neutral key, and write times
 * under the path as given. The worker thread, started by the first registration, compares each
 * stored time with the file's current one and queues the paths that changed. FlushChanges swaps
 * that queue out and runs the callbacks found under each path's key. Three mutexes divide the
 * shared state, and the worker ends only when the destructor sets myStop and waits for myStopped.
 */
#include "forge/filewatcher/FileWatcher.h"

#include "forge/engine/DebugFeature.h"
#include "forge/engine/Engine.h"
#include "forge/settings/Settings.h"
#include "Platform/runtime/Paths.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace Kiln
{
    namespace
    {
        constexpr std::chrono::milliseconds thePollInterval{32};
    }

    bool FileWatcher::IsFeatureOn()
    {
        if (const Engine* engine = Engine::GetInstance())
            return engine->IsDebugFeatureOn(DebugFeature::Filewatcher);
        // Before an engine exists the global configuration decides, by the same rule.
        return DebugFeature::IsOn(Settings::EngineConfiguration().myDebugFeatures, DebugFeature::Filewatcher);
    }

    FileWatcher::~FileWatcher()
    {
        // The worker checks myStop once per pass, so the wait below can last one scan plus one
        // poll interval.
        myStop = true;
        if (myWorker)
        {
            while (!myStopped)
                std::this_thread::sleep_for(std::chrono::nanoseconds(1));
            myWorker->join();
            myWorker.reset();
        }
    }

    std::string FileWatcher::MakeKey(const std::string& aPath)
    {
        std::string key = aPath;
        // For example Models\Hero/Hero.fbx becomes Models#Hero#Hero.fbx.
        std::replace(key.begin(), key.end(), '\\', '#');
        std::replace(key.begin(), key.end(), '/', '#');
        return key;
    }

    uint64_t FileWatcher::GetLastWriteTime(const std::string& aPath)
    {
        const std::filesystem::path path = Plat::Runtime::ResolveCase(std::string_view(aPath));
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            return 0;
        // A file deleted between the two queries counts as missing, not as an error that
        // would end the worker thread.
        const auto time = std::filesystem::last_write_time(path, error);
        if (error)
            return 0;
        // The raw tick count of the file clock; here it is only compared for equality.
        return static_cast<uint64_t>(time.time_since_epoch().count());
    }

    bool FileWatcher::WatchFileChange(const std::string& aPath, Callback aCallback, std::optional<uint64_t> aSeenWriteTime)
    {
        if (!IsFeatureOn())
            return false;
        std::error_code error;
        if (!std::filesystem::exists(Plat::Runtime::ResolveCase(std::string_view(aPath)), error))
            return false;

        // Held across the time lookup and the worker start, so two registering threads cannot both
        // see no worker and start two.
        std::lock_guard<std::mutex> registration(myRegistrationLock);
        myCallbacks[MakeKey(aPath)].push_back(std::move(aCallback));
        const uint64_t time = aSeenWriteTime ? *aSeenWriteTime : GetLastWriteTime(aPath);
        {
            // The write-time map is keyed by the path as given while callbacks use MakeKey, so two
            // spellings of one file get two time entries but share one callback list.
            std::lock_guard<std::mutex> lock(myLockB);
            // A time older than the file's is a change the next scan reports (the file's
            // other callbacks then reload once more, which does no harm).
            myWriteTimes[aPath] = time;
        }
        if (!myWorker)
            myWorker = std::make_unique<std::thread>(&FileWatcher::ThreadLoop, this);
        return true;
    }

    size_t FileWatcher::GetCallbackCount()
    {
        std::lock_guard<std::mutex> registration(myRegistrationLock);
        size_t count = 0;
        for (const auto& [path, callbacks] : myCallbacks)
            count += callbacks.size();
        return count;
    }

    bool FileWatcher::IsWorkerRunning()
    {
        std::lock_guard<std::mutex> registration(myRegistrationLock);
        return myWorker != nullptr;
    }

    void FileWatcher::ThreadLoop()
    {
        while (!myStop)
        {
            {
                std::lock_guard<std::mutex> lockA(myLockA);
                std::lock_guard<std::mutex> lockB(myLockB);
                for (auto& [path, storedTime] : myWriteTimes)
                {
                    // A file deleted since the last pass reads 0, which differs from its stored
                    // time, so the deletion is queued as a change; its later reappearance is
                    // queued too.
                    const uint64_t now = GetLastWriteTime(path);
                    if (now == storedTime)
                        continue;
                    // A path already waiting is queued only once, however many scans see it change
                    // before the flush.
                    if (std::find(myPending.begin(), myPending.end(), path) == myPending.end())
                        myPending.push_back(path);
                    storedTime = now;
                }
                // Incremented only after a full pass, while both locks are still held.
                ++myScanCount;
            }
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + thePollInterval);
        }
        myStopped = true;
    }

    void FileWatcher::FlushChanges()
    {
        if (!IsFeatureOn() || !IsWorkerRunning())
            return;
        // myLockA stays held while the callbacks run, so the worker cannot scan meanwhile; changes
        // the callbacks make themselves are queued by the next scan.
        std::lock_guard<std::mutex> lock(myLockA);
        std::swap(myPending, myProcessing);
        for (const std::string& path : myProcessing)
        {
            // A copy: a callback may register further files and grow the map.
            std::vector<Callback> callbacks;
            {
                // Released before the callbacks run, because a callback that registers a file
                // takes this non-recursive mutex again.
                std::lock_guard<std::mutex> registration(myRegistrationLock);
                const auto found = myCallbacks.find(MakeKey(path));
                if (found != myCallbacks.end())
                    callbacks = found->second;
            }
            for (const Callback& callback : callbacks)
                callback();
        }
        myProcessing.clear();
    }
}
