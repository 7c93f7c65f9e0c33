#include "app/window/ListLoader.h"

#include "app/recipients/ListFile.h"
#include "app/recipients/NumbersFile.h"
#include "app/window/FileDialog.h"
#include "app/window/ListCountryQuestion.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <new>
#include <thread>

ListLoader::ListLoader(QWidget *parent, QString folder)
    : parent_(parent)
    , folder_(std::move(folder))
{
}

std::optional<ListLoader::Loaded> ListLoader::pickAndRead(const QString &country)
{
    const QString path = FileDialog::getOpenFileName(parent_, QStringLiteral("Open File"), folder_, listFileFilter());
    if (path.isEmpty())
        return std::nullopt;
    folder_ = QFileInfo(path).absolutePath();
    Loaded loaded;
    loaded.list = read(path, country, loaded.failure);
    // A list written in another country: its numbers without a country code are most likely
    // that country's.
    if (loaded.failure.isEmpty() && !loaded.list.suggestedCountry.isEmpty()
        && ListCountryQuestion::ask(parent_, loaded.list.suggestedCountry, country)
            == ListCountryQuestion::Answer::ListsCountry) {
        loaded.list = read(path, loaded.list.suggestedCountry, loaded.failure);
        loaded.list.countAbroad(country); // abroad is where the operator is not
    }
    if (!loaded.failure.isEmpty())
        loaded.list = RecipientList();
    return loaded;
}

RecipientList ListLoader::read(const QString &path, const QString &country, QString &failure)
{
    RecipientList list;
    // Read on a thread of its own while the window goes on painting: reading the numbers of a
    // long list takes seconds. Input waits until the list is in.
    QEventLoop loading;
    std::thread reader([&] {
        try {
            list = readListFile(path, country);
        } catch (const NumbersFileError &error) {
            failure = QString::fromStdString(error.what());
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("\"%1\" is too large to read into memory.").arg(QDir::toNativeSeparators(path));
        } catch (const std::exception &error) {
            // Whatever else goes wrong, the program goes on, and the list stays.
            failure = QStringLiteral("\"%1\" could not be read: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what()));
        } catch (...) {
            failure = QStringLiteral("\"%1\" could not be read.").arg(QDir::toNativeSeparators(path));
        }
        QMetaObject::invokeMethod(&loading, "quit", Qt::QueuedConnection);
    });
    loading.exec(QEventLoop::ExcludeUserInputEvents);
    reader.join();
    return list;
}
