#pragma once
// The attachment fixture with a storage folder over a submission that writes a small text file, the
// stored submission opener, a record of the main window's hooks, and what a stored manifest claims.
#include "AttachmentFixture.h"
#include "attachments/StorageFolder.h"
#include "attachments/StoredSubmission.h"
#include "attachments/XmlTree.h"

namespace testing {

struct StoreFixture : AttachmentFixture {
    using AttachmentFixture::AttachmentFixture;
    WritingSubmission submission;
    QStringList hookCalls;
    attachments::StorageFolder storage{state, prompter, submission, manifest, hooks()};
    attachments::StoredSubmission stored{state, prompter, manifest};

    attachments::AttachmentHooks hooks()
    {
        attachments::AttachmentHooks h;
        h.setToolButtonState = [this](const QString& key, bool on) { hookCalls << key + (on ? " on" : " off"); };
        h.setCommandEnabled = [this](const QString& key, bool on) { hookCalls << key + (on ? " enabled" : " disabled"); };
        h.setStatusText = [this](int panel, const QString& text) {
            if (panel == 2)
                hookCalls << QStringLiteral("panel 2 ") + text;
        };
        return h;
    }
    void link(const QString& key, const QString& number, const QString& path)
    {
        manifest.EnsureManifest();
        manifest.saveWjlbUrl(key, number, path);
        manifest.UpdateLinkedCount(key);
    }
    QString storedFile(const QString& relative) const { return state.AnnexFolder + QLatin1Char('/') + relative; }
    // The stored links of a stored manifest as "material/name".
    static QStringList claims(const QString& manifestPath)
    {
        attachments::XmlDocument doc;
        doc.load(manifestPath);
        QStringList out;
        for (attachments::XmlNode* m : attachments::MaterialsOf(doc))
            for (attachments::XmlNode* e : attachments::EntriesOf(*m)) {
                const QString url = attachments::ChildText(*e, QStringLiteral("fileUrl"));
                if (!url.isEmpty())
                    out << attachments::ChildText(*m, QStringLiteral("fjmc")) + QLatin1Char('/') + url;
            }
        return out;
    }
};

}  // namespace testing
