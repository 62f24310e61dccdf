/*
 * Exercises the string interning registry through its static calls: registering text returns a
 * StringId whose pointer is the identity, so equal text meets on one pointer whether it arrived as
 * a copy or as a literal kept by pointer. The tests also check the copy size limit through the
 * assertion recorder, page use through GetBytesLeftInPage and GetPageCount, embedded nul bytes and
 * a large batch of names. Entries persist across tests, so each test's text carries its own prefix
 * and UniqueText adds a counter.
 */
#include "forge/stringRegistry/StringRegistry.h"

#include "Support/AssertionRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using Kiln::StringId;
using Kiln::StringRegistry;

namespace
{
    // Text no other test interns: a prefix, a counter, then padding to the wanted length.
    std::string UniqueText(const char* aPrefix, std::size_t aLength, char aPad = 'z')
    {
        // The static counter makes each call's text differ, even for the same prefix and length,
        // so the filling loops below keep adding entries instead of finding old ones.
        static int counter = 0;
        std::string text = std::string(aPrefix) + std::to_string(counter++) + "-";
        // resize truncates or pads to exactly aLength, so the result's size is aLength however
        // many digits the counter has.
        text.resize(aLength, aPad);
        return text;
    }
}

TEST(Fnv1a, MatchesTheReferenceVectors)
{
    // Fixed 64-bit FNV-1a outputs; the empty input checks that the hash starts from its offset
    // basis with no byte mixed in.
    EXPECT_EQ(Kiln::Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(Kiln::Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Kiln::Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(StringId, NullIsTheEmptyNameAndHashesAsEmptyText)
{
    // A default-constructed StringId is the null id, with no pointer, yet GetString yields "" so
    // it can be printed without a null check.
    const StringId none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.GetPointer(), nullptr);
    EXPECT_STREQ(none.GetString(), "");
    EXPECT_TRUE(none.GetView().empty());
    // std::hash of a StringId is the FNV-1a hash of its text cast to size_t, not a hash of its
    // pointer; null hashes like empty text.
    EXPECT_EQ(std::hash<StringId>{}(none), static_cast<std::size_t>(Kiln::Fnv1a64("")));

    const StringId name = StringRegistry::RegisterOrGetString("StringIdTests.hash");
    EXPECT_EQ(std::hash<StringId>{}(name), static_cast<std::size_t>(Kiln::Fnv1a64("StringIdTests.hash")));
    EXPECT_NE(name, none);
}

TEST(StringRegistry, SameTextCopiedTwiceGivesOnePointerOutsideBothSources)
{
    const std::string first = "StringRegistryTests.copied";
    const std::string second = first;
    // Two separate std::string buffers with equal text must yield equal ids.
    const StringId a = StringRegistry::RegisterOrGetString(first);
    const StringId b = StringRegistry::RegisterOrGetString(second);

    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a, b);
    // The registry copies the text into its own storage, so the id points into neither source
    // buffer and stays valid after both are destroyed.
    EXPECT_NE(a.GetPointer(), first.c_str());
    EXPECT_NE(a.GetPointer(), second.c_str());
    EXPECT_STREQ(a.GetString(), "StringRegistryTests.copied");

    // Differs from the first name only in its last letter, so near-equal text must not land on the
    // same id.
    const StringId other = StringRegistry::RegisterOrGetString("StringRegistryTests.copiee");
    EXPECT_NE(a, other);
}

TEST(StringRegistry, ALiteralRegisteredFirstSuppliesThePointerToLaterCopies)
{
    static const char literal[] = "StringRegistryTests.literalFirst";
    // sizeof minus one drops the terminating nul, so the size is the character count.
    const StringId fromLiteral = StringRegistry::RegisterOrGetStringLiteral(literal, sizeof(literal) - 1);
    // A literal registered first is stored by pointer, not copied, so it must outlive every use of
    // the id.
    EXPECT_EQ(fromLiteral.GetPointer(), literal);

    const std::string copy = literal;
    // A later copy with the same text finds the existing entry and gets the literal's pointer, not
    // a fresh copy.
    EXPECT_EQ(StringRegistry::RegisterOrGetString(copy).GetPointer(), literal);
    // A second literal with the same text gets the first one's pointer too.
    static const char again[] = "StringRegistryTests.literalFirst";
    EXPECT_EQ(StringRegistry::RegisterOrGetStringLiteral(again, sizeof(again) - 1).GetPointer(), literal);
}

TEST(StringRegistry, ACopyRegisteredFirstSuppliesThePointerToLaterLiterals)
{
    // Here the copy is interned first, so the registry's own buffer becomes the entry and the
    // later literal is only matched against it.
    const StringId copied = StringRegistry::RegisterOrGetString(std::string("StringRegistryTests.copyFirst"));
    static const char literal[] = "StringRegistryTests.copyFirst";
    const StringId fromLiteral = StringRegistry::RegisterOrGetStringLiteral(literal, sizeof(literal) - 1);
    EXPECT_EQ(fromLiteral, copied);
    // The literal's own address is not used, since an entry for its text already existed.
    EXPECT_NE(fromLiteral.GetPointer(), literal);
}

TEST(StringRegistry, EmptyTextGivesTheNullIdInBothForms)
{
    // Empty text, from "" or a default string_view, creates no entry and yields the null id.
    EXPECT_TRUE(StringRegistry::RegisterOrGetString("").IsNull());
    EXPECT_TRUE(StringRegistry::RegisterOrGetString(std::string_view()).IsNull());
    static const char empty[] = "";
    EXPECT_TRUE(StringRegistry::RegisterOrGetStringLiteral(empty, 0).IsNull());
    // A wrong non-zero size must not make the empty text a non-null name.
    EXPECT_TRUE(StringRegistry::RegisterOrGetStringLiteral(empty, 1).IsNull());
    // A null pointer with a non-zero size also yields the null id.
    EXPECT_TRUE(StringRegistry::RegisterOrGetStringLiteral(nullptr, 4).IsNull());
}

TEST(StringRegistry, AcceptsUpTo1023CharactersAndRefuses1024WithTheAssertion)
{
    // The recorder collects the expressions of failed assertions while it lives, so the limit
    // violation below is checked instead of stopping the run.
    KilnTest::AssertionRecorder recorder;
    // 1023 characters plus the nul make 1024 bytes, which passes the size check with nothing
    // recorded.
    const std::string longest = UniqueText("StringRegistryTests.limit", 1023);
    const StringId accepted = StringRegistry::RegisterOrGetString(longest);
    ASSERT_FALSE(accepted.IsNull());
    EXPECT_EQ(accepted.GetView(), longest);
    EXPECT_TRUE(recorder.myExpressions.empty());

    const std::string tooLong = UniqueText("StringRegistryTests.limit", 1024);
    // 1024 characters need 1025 bytes: the assertion fires once and the call returns the null id
    // rather than a truncated name.
    EXPECT_TRUE(StringRegistry::RegisterOrGetString(tooLong).IsNull());
    ASSERT_EQ(recorder.myExpressions.size(), 1u);
    // The recorded text is the expression as written, so renaming the parameter or the constant
    // changes what must match here.
    EXPECT_EQ(recorder.myExpressions[0], "aString.size() + 1 <= STRING_REGISTRY_SIZE_LIMIT");

    // Literals are kept by pointer, so the copy limit does not apply to them.
    static const std::string longLiteral = UniqueText("StringRegistryTests.longLiteral", 2000);
    // The static buffer outlives the test, as a literal entry needs; its 2000 characters add no
    // assertion.
    const StringId literal = StringRegistry::RegisterOrGetStringLiteral(longLiteral.c_str(), longLiteral.size());
    EXPECT_EQ(literal.GetPointer(), longLiteral.c_str());
    EXPECT_EQ(recorder.myExpressions.size(), 1u);
}

TEST(StringRegistry, AStringThatDoesNotFitOpensANewPageAndTheOldRestStaysEmpty)
{
    // 900 bytes are to remain in the newest page; the 1000-character string below needs 1001
    // bytes, so it cannot fit there.
    constexpr std::uint32_t target = 900;
    // Consume the newest page until exactly 900 bytes are left in it.
    StringId last = StringRegistry::RegisterOrGetString(UniqueText("StringRegistryTests.fill", 1023));
    // Each string takes its length plus one nul, so consume - 1 characters use exactly consume
    // bytes. From 2950 left: diff 2050 gives 1024, leaving 1926; diff 1026 is halved to 513,
    // leaving 1413; diff 513 is taken whole, leaving 900.
    for (;;)
    {
        const std::uint32_t left = StringRegistry::GetBytesLeftInPage();
        if (left == target)
            break;
        // Below the target, or too close above it to land exactly, a full 1024-byte string either
        // fits or opens a new page, and the loop retries from the new remainder.
        if (left < target + 16)
        {
            last = StringRegistry::RegisterOrGetString(UniqueText("StringRegistryTests.fill", 1023));
            continue;
        }
        const std::uint32_t diff = left - target;
        // Halving a diff between 1024 and 2048 leaves a remainder of at most 1024, which the next
        // pass can take in one string.
        const std::uint32_t consume = diff <= 1024 ? diff : (diff >= 2048 ? 1024 : diff / 2);
        last = StringRegistry::RegisterOrGetString(UniqueText("StringRegistryTests.fill", consume - 1));
    }
    // First byte after the last string's nul: the start of the 900 unused bytes of the old page.
    const char* restOfOldPage = last.GetPointer() + last.GetView().size() + 1;
    const std::size_t pages = StringRegistry::GetPageCount();

    const std::string big = UniqueText("StringRegistryTests.big", 1000);
    const StringId bigId = StringRegistry::RegisterOrGetString(big);
    ASSERT_FALSE(bigId.IsNull());
    // The 1001 bytes exceed the 900 left, so a new page is opened instead of splitting the string.
    EXPECT_EQ(StringRegistry::GetPageCount(), pages + 1);
    // The new page holds only the big string, so its remainder is the page size minus 1001.
    EXPECT_EQ(StringRegistry::GetBytesLeftInPage(), Kiln::STRING_REGISTRY_PAGE_SIZE - 1001);
    EXPECT_EQ(bigId.GetView(), big);

    // Later short strings go to the new page too: the old page's 900 bytes stay zero.
    const StringId small = StringRegistry::RegisterOrGetString(UniqueText("StringRegistryTests.small", 20));
    // The short string follows the big one's nul directly, 1001 bytes on in the new page, instead
    // of filling the old page's gap.
    EXPECT_EQ(small.GetPointer(), bigId.GetPointer() + 1001);
    for (std::uint32_t i = 0; i < target; ++i)
        ASSERT_EQ(restOfOldPage[i], '\0') << "byte " << i;
}

TEST(StringRegistry, AViewWithAnEmbeddedNulIsInternedAsTheTextBeforeIt)
{
    // The explicit length keeps the nul and "tail" inside the std::string; 28 counts them all.
    const std::string withNul("StringRegistryTests.nul\0tail", 28);
    ASSERT_EQ(withNul.size(), 28u);
    // Interning stops at the first nul, so the id holds the 23 characters before it.
    const StringId id = StringRegistry::RegisterOrGetString(withNul);
    EXPECT_STREQ(id.GetString(), "StringRegistryTests.nul");
    EXPECT_EQ(id, StringRegistry::RegisterOrGetString("StringRegistryTests.nul"));
    // Whichever came first, both spellings meet on one id.
    const StringId plain = StringRegistry::RegisterOrGetString("StringRegistryTests.nul2");
    EXPECT_EQ(StringRegistry::RegisterOrGetString(std::string("StringRegistryTests.nul2\0x", 26)), plain);

    // A leading nul leaves no text before it, so this counts as empty and gives the null id.
    EXPECT_TRUE(StringRegistry::RegisterOrGetString(std::string("\0abc", 4)).IsNull());
}

TEST(StringRegistry, ManyDistinctNamesStayDistinctAndAreFoundAgain)
{
    std::vector<std::string> names;
    std::vector<StringId> ids;
    for (int i = 0; i < 50000; ++i)
    {
        names.push_back("StringRegistryTests.many." + std::to_string(i * 7919));
        ids.push_back(StringRegistry::RegisterOrGetString(names.back()));
    }
    std::unordered_set<const char*> pointers;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        ASSERT_EQ(ids[i].GetView(), names[i]);
        // A fresh std::string copy makes the lookup go by text, not by a stored buffer's address.
        ASSERT_EQ(StringRegistry::RegisterOrGetString(std::string(names[i])), ids[i]);
        pointers.insert(ids[i].GetPointer());
    }
    // One distinct pointer per name shows that no two of the 50000 names share storage.
    EXPECT_EQ(pointers.size(), names.size());
}
