/*
 * Maps path text written on Windows onto the local file system, and turns file-system failures
 * into short reasons. ResolveCase first swaps separators with ToPortableSeparators. Only when that
 * path does not exist as written does it rebuild the path one component at a time, listing each
 * folder and taking a case-insensitive match from EqualNoCase. OpenFailure and FolderProblem
 * produce the phrases the header lists, and ToWide and ToNarrow convert between UTF-8 and wide
 * text.
 */
#include "Platform/runtime/Paths.h"

#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace Plat::Runtime
{
    std::string ToPortableSeparators(std::string_view aPath)
    {
        std::string out(aPath);
        for (char& c : out)
        {
            if (c == '\\')
                c = '/';
        }
        return out;
    }

    namespace
    {
        // Compares byte by byte through std::tolower, so names of different byte length never
        // match, even when they would fold to the same letters.
        bool EqualNoCase(const std::string& a, const std::string& b)
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                    return false;
            }
            return true;
        }
    }

    fs::path ResolveCase(const fs::path& aPath)
    {
        const fs::path portable = ToPortableSeparators(aPath.string());
        std::error_code ec;
        // The common case costs one check; an error from exists counts as not existing and falls
        // through to the component search.
        if (fs::exists(portable, ec))
            return portable;

        // Rebuilds from the root, or from nothing for a relative path, so each component is looked
        // up in the folder already resolved. Example: "data\Snd\HIT.wav", with data/snd/hit.wav on
        // disk, keeps "data", lists data to find "snd", then lists data/snd to find "hit.wav".
        fs::path current = portable.has_root_path() ? portable.root_path() : fs::path();
        for (const fs::path& part : portable.relative_path())
        {
            const std::string name = part.string();
            fs::path candidate = current / part;
            // "." and ".." are kept as written; a component that exists with its own case needs no
            // listing.
            if (name == "." || name == ".." || fs::exists(candidate, ec))
            {
                current = candidate;
                continue;
            }
            const fs::path dir = current.empty() ? fs::path(".") : current;
            bool matched = false;
            // A listing error ends the loop quietly and leaves matched false. When several entries
            // differ only in case, the first in listing order wins.
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            {
                const std::string entry = it->path().filename().string();
                if (EqualNoCase(entry, name))
                {
                    current /= entry;
                    matched = true;
                    break;
                }
            }
            // One unmatched component abandons the search and returns the whole portable path, not
            // the part already resolved.
            if (!matched)
                return portable;
        }
        return current;
    }

    fs::path ResolveCase(std::string_view aPath)
    {
        return ResolveCase(fs::path(std::string(aPath)));
    }

    fs::path ExecutablePath()
    {
        std::error_code ec;
        // On Linux the running executable's path is the target of this link.
        fs::path p = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : p;
    }

    fs::path ExecutableDirectory()
    {
        return ExecutablePath().parent_path();
    }

    std::wstring ToWide(std::string_view aText)
    {
        // UTF-8 decoding; a malformed byte stands for itself so no text is lost.
        std::wstring out;
        out.reserve(aText.size());
        size_t i = 0;
        while (i < aText.size())
        {
            const auto b0 = static_cast<unsigned char>(aText[i]);
            // Under UTF-8 the lead byte's high bits give the number of continuation bytes:
            // 0xxxxxxx none, 110xxxxx one, 1110xxxx two, 11110xxx three. Anything else, such as a
            // lone continuation byte, gives -1.
            int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
            unsigned long cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
            // A sequence that would run past the end of the text is malformed.
            bool ok = extra >= 0 && i + static_cast<size_t>(extra) < aText.size();
            for (int k = 1; ok && k <= extra; ++k)
            {
                const auto b = static_cast<unsigned char>(aText[i + static_cast<size_t>(k)]);
                if ((b & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (b & 0x3F);
            }
            // Example: 0xC3 0xA9 decodes to 0xE9. A 0xC3 followed by 'A' instead emits 0xC3 alone
            // and resumes at 'A', which then decodes normally.
            if (!ok)
            {
                out.push_back(static_cast<wchar_t>(b0));
                ++i;
                continue;
            }
            out.push_back(static_cast<wchar_t>(cp));
            i += static_cast<size_t>(extra) + 1;
        }
        return out;
    }

    std::string OpenFailure(const fs::path& aPath, const std::error_code& anError)
    {
        if (anError == std::errc::too_many_symbolic_link_levels)
            return "it is a symbolic link loop";
        std::error_code linkError;
        // A dangling link fails as "no such file" for its target. symlink_status looks at the link
        // itself, so the reason can name where it points; if the link cannot be read, the system's
        // message stands.
        if (anError == std::errc::no_such_file_or_directory && fs::is_symlink(fs::symlink_status(aPath, linkError)))
        {
            const fs::path target = fs::read_symlink(aPath, linkError);
            if (!linkError)
                return "it is a symbolic link to \"" + target.string() + "\", which does not exist";
        }
        return anError.message();
    }

    std::string FolderProblem(const fs::path& aFolder)
    {
        std::error_code error;
        const fs::file_status status = fs::status(aFolder, error);
        // Checked before the error code, so a missing folder reads as "does not exist" rather than
        // as a system message.
        if (status.type() == fs::file_type::not_found)
            return "does not exist";
        if (error)
            return "cannot be read: " + OpenFailure(aFolder, error);
        if (!fs::is_directory(status))
            return "is not a folder";
        // Listing is what the readers do; a folder may exist and still refuse it.
        const fs::directory_iterator listing(aFolder, error);
        if (error)
            return "cannot be read: " + error.message();
        return {};
    }

    std::string ToNarrow(std::wstring_view aText)
    {
        std::string out;
        for (wchar_t wc : aText)
        {
            const auto cp = static_cast<unsigned long>(wc);
            // Example: 0xE9 is below 0x800 and becomes 0xC3 0xA9, the reverse of ToWide's
            // decoding.
            if (cp < 0x80)
                out.push_back(static_cast<char>(cp));
            else if (cp < 0x800)
            {
                out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
            else if (cp < 0x10000)
            {
                out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
            else
            {
                out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
        return out;
    }
}
