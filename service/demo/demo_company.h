#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <stdexcept>

namespace veltora::service {

class ServiceApp;

// `veltora-service demo`: a demonstration company with a year of consistent books, made by
// calling the service's own routes as its user would.
namespace demo {

class DemoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Credentials
{
    QString email;
    QString password;
    bool created = false;   // false: the existing demo was kept and given a new password
};

enum class Existing {
    Ask,        // ask on standard input whether to recreate it
    Recreate,   // --force
    Keep,       // --keep: give it a new password and leave its records
};

// A password of the service's rule (capital letter, digit), drawn from the system's generator.
QString randomPassword();

// Creates the demo company in the app's data folder, or keeps or recreates the existing one.
// Throws DemoError naming the call that failed.
Credentials makeDemo(ServiceApp &app, Existing existing, std::FILE *in, std::FILE *err);

bool isDemoCommand(const QString &firstArgument);
QString demoUsage();
// The whole command: arguments after the program name, "demo" included. Exit code.
int runDemoCommand(const QStringList &args, const QStringList &env, std::FILE *in, std::FILE *out, std::FILE *err);

} // namespace demo
} // namespace veltora::service
