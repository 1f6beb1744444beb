#pragma once

#include <QString>
#include <vector>

namespace veltora::service {

class Connection;

// Schema changes, numbered per area (1, 2, 3…), applied once each, in order, each in its own
// transaction; a migration once shipped is never edited: add the next number instead.
class Migrations
{
public:
    void add(const QString &area, int version, const char *sql);
    // Applies what is missing; returns how many ran. Throws on a gap or duplicate number.
    int apply(Connection &c) const;

private:
    struct Step
    {
        QString area;
        int version;
        const char *sql;
    };
    std::vector<Step> m_steps;
};

// The tables every area relies on: companies, users, renewal credentials, outbox.
void addCoreMigrations(Migrations &m);

} // namespace veltora::service
