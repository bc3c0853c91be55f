/*
 * Takes a player's PNG avatar from a posted form, keeps it as base64 text in the database and
 * decodes it again on request. Upload parses the form, decodes the picture, checks its size and
 * the player's credential, and then hands it to Store. Store checks the PNG signature, raises the
 * version and copies it to the user's row. Load reads the text back and reports whether a usable
 * picture exists. Failures inside Upload become error answers with a status that depends on the
 * kind of exception.
 */
#include "Http/AvatarStore.h"

#include <sodium.h>

#include <cstring>

#include "Base/Clock.h"
#include "Web/FormBody.h"
#include "Web/Params.h"

namespace op {

namespace {

// The array holds nine bytes with its closing zero, so Store compares exactly eight.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
const char* const kAction = "upload_avatar";

bool FromBase64(const std::string& text, std::string& out) {
    // Decoded data is shorter than its base64 text, so the text length is a sufficient buffer; it
    // is cut to the real length afterwards.
    out.resize(text.size());
    size_t len = 0;
    // With no end pointer passed, sodium fails on leftover characters, so the whole text must be
    // valid. After a failure the contents of out mean nothing.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    out.resize(len);
    return true;
}

}  // namespace

bool AvatarStore::Load(Database& db, const int64_t userId, std::string& png) {
    const std::string encoded = db.read([&](ISqlSession& s) {
        const SqlRows r = s.query("SELECT picture FROM avatars WHERE user_id = ?", {userId});
        return r.empty() ? std::string() : r[0].text(0);
    });
    // False covers both a player without an avatar and a stored text that does not decode.
    return !encoded.empty() && FromBase64(encoded, png);
}

int64_t AvatarStore::Store(Database& db, const int64_t userId, const std::string& png) {
    if (png.size() < 8 || png.compare(0, 8, kPngSignature, 8) != 0)
        throw Refusal("头像必须是PNG图片");
    // The length macro includes the closing zero: 8 bytes need 12 characters plus one, so 13. The
    // zero is trimmed off after encoding.
    std::string encoded(sodium_base64_ENCODED_LEN(png.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(png.data()), png.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::strlen(encoded.c_str()));
    return db.write([&](ISqlSession& s) {
        // The first picture gets version 1 and later ones add one. The same write copies the
        // number to users.custom_face_ver, so the two stay equal.
        s.exec(
            "INSERT INTO avatars (user_id, version, picture) VALUES (?, 1, ?) ON CONFLICT "
            "(user_id) DO UPDATE SET version = avatars.version + 1, picture = excluded.picture",
            {userId, encoded});
        const int64_t version =
            s.query("SELECT version FROM avatars WHERE user_id = ?", {userId}).at(0).i64(0);
        s.exec("UPDATE users SET custom_face_ver = ? WHERE id = ?", {version, userId});
        return version;
    });
}

WebService::Answer AvatarStore::Upload(WebService& service, const std::string& body,
                                       const std::string& address, const size_t maxBytes) {
    FormLimits limits;
    // Base64 turns 3 bytes into 4, so a limit of 300000 bytes allows a value of 400016 and a body
    // of 404096, leaving room for the other fields.
    limits.maxBody = maxBytes * 4 / 3 + 4096;
    limits.maxValue = maxBytes * 4 / 3 + 16;
    FormBody form;
    std::string why;
    if (!form.parse(body, limits, why))
        return WebService::Error(400, kAction, "请求格式错误: " + why);
    try {
        const Params p(form);
        const int64_t userId = p.userId("userid");
        const std::string digest = p.digest("password");
        const std::string* encoded = form.find("avatar");
        std::string png;
        if (encoded == nullptr || !FromBase64(*encoded, png))
            throw BadRequest("parameter avatar is not base64");
        // The form limits are rough, so the exact limit is applied to the decoded picture, before
        // the credential check and the database write.
        if (png.size() > maxBytes) return WebService::Error(413, kAction, "头像图片太大");
        service.checkCredential(userId, digest, address, base::Clock::UnixTime());
        const int64_t version = Store(service.db(), userId, png);
        Json out;
        out.beginObject();
        out.field("action", kAction);
        out.field("result", true);
        out.key("info").beginObject();
        out.field("CustomFaceVer", version);
        out.endObject();
        out.endObject();
        return {200, out.text()};
    } catch (const BadRequest& e) {
        return WebService::Error(400, kAction, std::string("请求参数错误: ") + e.what());
    } catch (const Refusal& e) {
        // A refusal, such as a picture that is not a PNG, is a normal answer with status 200 and
        // an error text, unlike a malformed request, which gets 400.
        return WebService::Error(200, kAction, e.what());
    } catch (const StoreError&) {
        return WebService::Error(503, kAction, text::kBusy);
    }
}

}  // namespace op
