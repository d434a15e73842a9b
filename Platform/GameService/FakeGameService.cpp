/*
 * Answers game-service calls from plain in-memory tables, so a test controls what a caller sees.
 * An asynchronous operation calls Failure, which logs its name and picks up any injected error,
 * then builds its answer from the tables and hands a closure to Deliver. Deliver runs the closure
 * at once or queues it for RunPending. The answer is fixed when the operation is called, not when
 * it is released, so table changes made while a completion waits do not show in it. Sign-in goes
 * through SignIn and FinishSignIn, which share the stored handler.
 */
#include "Platform/GameService/FakeGameService.h"

#include <algorithm>

namespace pal
{
    namespace
    {
        // Bitwise CRC-32, lowest bit first. The result is the raw register: the caller applies the
        // final inversion, as PutChunk does.
        uint32_t PngCrc(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
        {
            for (size_t i = 0; i < n; ++i)
            {
                crc ^= p[i];
                // The subtraction turns the low bit into a mask, all ones for 1 and zero for 0, so
                // the polynomial is applied only when a set bit is shifted out.
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            return crc;
        }

        // Big-endian, as PNG fields and the zlib checksum need: 0x01020304 is appended as 01 02 03
        // 04.
        void PutU32(std::vector<uint8_t>& out, uint32_t v)
        {
            for (int s = 24; s >= 0; s -= 8)
                out.push_back(static_cast<uint8_t>(v >> s));
        }

        // The type must point to at least four characters; exactly four are copied.
        void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
        {
            PutU32(out, static_cast<uint32_t>(data.size()));
            // Taken after the length is written, because a PNG chunk's CRC covers the type and the
            // data but not the length.
            const size_t start = out.size();
            out.insert(out.end(), type, type + 4);
            out.insert(out.end(), data.begin(), data.end());
            PutU32(out, PngCrc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
        }
    }

    GsImagePtr FakeGameService::MakeImage(int width, int height)
    {
        // RGBA rows, each with filter byte 0, in stored (uncompressed) deflate blocks.
        std::vector<uint8_t> raw;
        for (int y = 0; y < height; ++y)
        {
            raw.push_back(0);
            for (int x = 0; x < width; ++x)
            {
                // The casts keep the low byte, so the colour ramp wraps: x = 7 gives 280, stored
                // as 24.
                const uint8_t px[4] = {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 0x80, 0xFF};
                raw.insert(raw.end(), px, px + 4);
            }
        }
        // The two-byte zlib header. Read as one big-endian number, 0x7801 is 30721 = 31 * 991, and
        // zlib requires a multiple of 31.
        std::vector<uint8_t> z = {0x78, 0x01};
        size_t pos = 0;
        // The body runs at least once, so even empty pixel data gets the final block that a
        // deflate stream must end with.
        do
        {
            // A stored block holds its length in 16 bits, hence the limit of 65535 bytes a block.
            const size_t n = std::min<size_t>(raw.size() - pos, 65535);
            // The first byte is 1 on the last block only. Then come the length and its complement,
            // low byte first. A 2 by 2 image has two rows of 1 + 2 * 4 = 9 bytes, so n = 18 and
            // the block starts 01 12 00 ED FF.
            z.push_back(pos + n == raw.size() ? 1 : 0);
            z.push_back(static_cast<uint8_t>(n));
            z.push_back(static_cast<uint8_t>(n >> 8));
            z.push_back(static_cast<uint8_t>(~n));
            z.push_back(static_cast<uint8_t>(~n >> 8));
            z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
            pos += n;
        } while (pos < raw.size());
        // Adler-32 over the uncompressed bytes, not over the block headers; b goes in the upper
        // half.
        uint32_t a = 1, b = 0;
        for (uint8_t c : raw)
        {
            a = (a + c) % 65521u;
            b = (b + a) % 65521u;
        }
        PutU32(z, (b << 16) | a);

        auto image = std::make_shared<GsImage>();
        image->width = width;
        image->height = height;
        std::vector<uint8_t>& png = image->png;
        const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        png.assign(signature, signature + 8);
        std::vector<uint8_t> header;
        PutU32(header, static_cast<uint32_t>(width));
        PutU32(header, static_cast<uint32_t>(height));
        // Bit depth 8 and colour type 6 (RGBA), then the standard compression and filter methods
        // and no interlacing.
        header.insert(header.end(), {8, 6, 0, 0, 0});
        PutChunk(png, "IHDR", header);
        PutChunk(png, "IDAT", z);
        PutChunk(png, "IEND", {});
        return image;
    }

    FakeGameService::FakeGameService()
    {
        localPlayer.playerID = "G:local";
        localPlayer.alias = "Local Player";
    }

    // Logs the call even when no error is set for it. Null means the operation should go ahead.
    GsError FakeGameService::Failure(const char* operation)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        calls.push_back(operation);
        auto it = failures.find(operation);
        if (it == failures.end())
            return nullptr;
        return std::make_shared<GameServiceError>(GameServiceError{it->second});
    }

    // The choice to queue is made under the lock, but a completion that runs at once does so after
    // the lock is released, so another thread is not held up by the caller's code.
    void FakeGameService::Deliver(std::function<void()> completion)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (deferCompletions)
            {
                m_Pending.push_back(std::move(completion));
                return;
            }
        }
        completion();
    }

    size_t FakeGameService::PendingCount() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        return m_Pending.size();
    }

    bool FakeGameService::RunPending(size_t index)
    {
        std::function<void()> completion;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            if (index >= m_Pending.size())
                return false;
            // Taken out of the list before it runs, so the completion can queue more or release
            // others without disturbing this entry. Later entries move down: once 0 has run, the
            // former 1 is the new 0.
            completion = std::move(m_Pending[index]);
            m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // Outside the lock: a completion may start further operations.
        completion();
        return true;
    }

    void FakeGameService::RunAllPending()
    {
        // Completions queued by the ones running here are released too; the loop ends when the
        // list is empty.
        while (RunPending(0))
        {
        }
    }

    // Hands out a copy, so a later change to localPlayer does not alter a player the caller
    // already holds.
    GsPlayerPtr FakeGameService::LocalPlayer() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        return std::make_shared<GsPlayer>(localPlayer);
    }

    void FakeGameService::SignIn()
    {
        // With a screen, only the screen is delivered here. The authenticated flag stays as it was
        // until the test calls FinishSignIn.
        if (signInScreen)
        {
            auto screen = std::make_shared<GsViewController>();
            screens.push_back(screen);
            AuthenticateHandler handler = m_Handler;
            Deliver([handler, screen] { handler(screen, nullptr); });
            return;
        }
        FinishSignIn(signInSucceeds);
    }

    void FakeGameService::FinishSignIn(bool success)
    {
        // Set at once, even if the completion is deferred, so IsAuthenticated can change before
        // the handler hears of it.
        authenticated = success;
        // The closure holds its own copy, so a waiting completion still reaches the handler that
        // was current when it was queued.
        AuthenticateHandler handler = m_Handler;
        GsError error = success ? nullptr : std::make_shared<GameServiceError>(GameServiceError{"The player did not sign in."});
        Deliver([handler, error] {
            if (handler)
                handler(nullptr, error);
        });
    }

    // Failure is called only to log the operation; an error injected under this name is ignored,
    // and signInSucceeds decides the outcome.
    void FakeGameService::SetAuthenticateHandler(AuthenticateHandler handler)
    {
        (void)Failure("SetAuthenticateHandler");
        // Must be stored before SignIn, which reads m_Handler.
        m_Handler = std::move(handler);
        SignIn();
    }

    void FakeGameService::AuthenticateWithCompletion(std::function<void(GsError)> completion)
    {
        (void)Failure("AuthenticateWithCompletion");
        // Adapts the older callback to the shared handler by dropping the view controller. It
        // replaces any handler set earlier.
        m_Handler = [completion](std::shared_ptr<GsViewController>, GsError error) { completion(error); };
        SignIn();
    }

    void FakeGameService::AddPlayer(const std::string& id, const std::string& alias, bool isFriend, bool withPhoto)
    {
        GsPlayer p;
        p.playerID = id;
        p.alias = alias;
        p.isFriend = isFriend;
        // Adding an existing identifier replaces the player, while a friend's identifier is
        // appended to friendIDs on every call.
        players[id] = p;
        if (isFriend)
            friendIDs.push_back(id);
        if (withPhoto)
            photos[id] = MakeImage(2, 2);
    }

    void FakeGameService::LoadFriendPlayers(std::function<void(std::vector<GsPlayerPtr>, GsError)> completion)
    {
        GsError error = Failure("LoadFriendPlayers");
        std::vector<GsPlayerPtr> result;
        // Friend identifiers without an entry in players are skipped without an error, so the
        // result can be shorter than friendIDs.
        if (!error)
            for (const std::string& id : friendIDs)
                if (auto it = players.find(id); it != players.end())
                    result.push_back(std::make_shared<GsPlayer>(it->second));
        Deliver([completion, result, error] { completion(result, error); });
    }

    void FakeGameService::LoadFriendIdentifiers(std::function<void(std::vector<std::string>, GsError)> completion)
    {
        GsError error = Failure("LoadFriendIdentifiers");
        std::vector<std::string> result = error ? std::vector<std::string>() : friendIDs;
        Deliver([completion, result, error] { completion(result, error); });
    }

    void FakeGameService::LoadPlayers(const std::vector<std::string>& identifiers, std::function<void(std::vector<GsPlayerPtr>, GsError)> completion)
    {
        GsError error = Failure("LoadPlayers");
        std::vector<GsPlayerPtr> result;
        // Results follow the order asked for. An unknown identifier is left out and a repeated one
        // gives a player each time.
        if (!error)
            for (const std::string& id : identifiers)
                if (auto it = players.find(id); it != players.end())
                    result.push_back(std::make_shared<GsPlayer>(it->second));
        Deliver([completion, result, error] { completion(result, error); });
    }

    void FakeGameService::LoadPhoto(const GsPlayerPtr& player, int, std::function<void(GsImagePtr, GsError)> completion)
    {
        GsError error = Failure("LoadPhoto");
        GsImagePtr image;
        // An injected error wins over the lookup. A null player is answered with neither image nor
        // error.
        if (!error && player)
        {
            auto it = photos.find(player->playerID);
            if (it != photos.end())
                image = it->second;
            else
                error = std::make_shared<GameServiceError>(GameServiceError{"The player has no photo."});
        }
        Deliver([completion, image, error] { completion(image, error); });
    }

    void FakeGameService::LoadAchievementDescriptions(std::function<void(std::vector<GsAchievementDescriptionPtr>, GsError)> completion)
    {
        GsError error = Failure("LoadAchievementDescriptions");
        std::vector<GsAchievementDescriptionPtr> result = error ? std::vector<GsAchievementDescriptionPtr>() : descriptions;
        Deliver([completion, result, error] { completion(result, error); });
    }

    void FakeGameService::LoadAchievementImage(const GsAchievementDescriptionPtr& description, std::function<void(GsImagePtr, GsError)> completion)
    {
        GsError error = Failure("LoadAchievementImage");
        GsImagePtr image;
        if (!error && description)
        {
            auto it = achievementImages.find(description->identifier);
            if (it != achievementImages.end())
                image = it->second;
            else
                error = std::make_shared<GameServiceError>(GameServiceError{"The achievement has no image."});
        }
        Deliver([completion, image, error] { completion(image, error); });
    }

    void FakeGameService::LoadAchievements(std::function<void(std::vector<GsAchievementPtr>, GsError)> completion)
    {
        GsError error = Failure("LoadAchievements");
        std::vector<GsAchievementPtr> result;
        // Achievements are mutable and shared, so the caller gets copies; editing one does not
        // change what the service holds.
        if (!error)
            for (const GsAchievementPtr& a : achievements)
                result.push_back(std::make_shared<GsAchievement>(*a));
        Deliver([completion, result, error] { completion(result, error); });
    }

    void FakeGameService::ReportAchievement(const GsAchievementPtr& achievement, std::function<void(GsError)> completion)
    {
        GsError error = Failure("ReportAchievement");
        if (throwOnReport)
        {
            // Cleared before the throw, so only one report fails this way. That report is logged
            // in calls but not recorded, and its completion is never delivered.
            throwOnReport = false;
            throw GameServiceException{"The report could not be sent."};
        }
        reportedAchievements.push_back(*achievement);
        Deliver([completion, error] { completion(error); });
    }

    void FakeGameService::ResetAchievements(std::function<void(GsError)> completion)
    {
        GsError error = Failure("ResetAchievements");
        if (!error)
        {
            // Empties only what the service holds; reportedAchievements keeps its history. An
            // injected failure leaves both the table and the counter alone.
            ++resets;
            achievements.clear();
        }
        Deliver([completion, error] { completion(error); });
    }

    void FakeGameService::ReportScores(const std::vector<GsScore>& scores, std::function<void(GsError)> completion)
    {
        GsError error = Failure("ReportScores");
        // Reported scores are only recorded. They are not added to boards, so LoadScores does not
        // return them.
        if (!error)
            reportedScores.insert(reportedScores.end(), scores.begin(), scores.end());
        Deliver([completion, error] { completion(error); });
    }

    void FakeGameService::ReportScore(const GsScore& score, std::function<void(GsError)> completion)
    {
        GsError error = Failure("ReportScore");
        if (!error)
            reportedScores.push_back(score);
        Deliver([completion, error] { completion(error); });
    }

    void FakeGameService::LoadScores(const GsLeaderboardPtr& leaderboard, std::function<void(std::vector<GsScore>, GsError)> completion)
    {
        GsError error = Failure("LoadScores");
        std::vector<GsScore> result;
        const Board* board = nullptr;
        if (auto it = boards.find(leaderboard->identifier); it != boards.end())
            board = &it->second;
        if (!error && board)
        {
            // Rank r sits at position r - 1; the range counts from 1.
            const int32_t from = std::max(leaderboard->rangeLocation, 1) - 1;
            // With rangeLocation 3 and rangeLength 2, from is 2 and positions 2 and 3 are read,
            // which are ranks 3 and 4. The player filter applies inside that range, so it can
            // leave fewer scores than rangeLength.
            for (int32_t i = from; i < static_cast<int32_t>(board->scores.size()) && i < from + leaderboard->rangeLength; ++i)
            {
                const GsScore& s = board->scores[static_cast<size_t>(i)];
                if (leaderboard->playerIDs.empty() ||
                    std::find(leaderboard->playerIDs.begin(), leaderboard->playerIDs.end(), s.playerID) != leaderboard->playerIDs.end())
                    result.push_back(s);
            }
        }
        // Set before Deliver, so a deferred load shows as loading until its completion is
        // released.
        leaderboard->loading = true;
        GsLeaderboardPtr lb = leaderboard;
        std::optional<GsScore> local;
        uint32_t maxRange = 0;
        std::string title;
        if (board)
        {
            maxRange = static_cast<uint32_t>(board->scores.size());
            title = board->title;
            // Searches the whole board, so the local player's score is found even outside the
            // requested range.
            for (const GsScore& s : board->scores)
                if (s.playerID == localPlayer.playerID)
                    local = s;
        }
        // The closure carries copies instead of the board pointer, so boards may change while it
        // waits. The leaderboard is filled in before the caller's completion runs. On an error its
        // earlier results stay and only loading is cleared; an unknown board is no error and gives
        // empty results.
        Deliver([completion, result, error, lb, local, maxRange, title] {
            lb->loading = false;
            if (!error)
            {
                lb->scores = result;
                lb->localPlayerScore = local;
                lb->maxRange = maxRange;
                lb->title = title;
            }
            completion(result, error);
        });
    }

    // The screen is returned directly, without a completion, and an injected failure is only
    // logged.
    std::shared_ptr<GsViewController> FakeGameService::CreateGameCenterViewController(int viewState)
    {
        (void)Failure("CreateGameCenterViewController");
        auto screen = std::make_shared<GsViewController>(viewState);
        screens.push_back(screen);
        return screen;
    }

    void FakeGameService::CloseScreen(const std::shared_ptr<GsViewController>& screen)
    {
        if (screen && screen->didFinish)
        {
            // Called through a copy, because the callback may replace or clear didFinish on the
            // screen while it runs.
            std::function<void()> finish = screen->didFinish;
            finish();
        }
    }
}
