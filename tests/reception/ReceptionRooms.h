#pragma once
// Rooms for the reception tests, each both as the library takes it and as
// the reference evaluates it.

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "reception/ReceptionField.h"
#include "tests/reception/ReceptionReference.h"

struct Mount {
    double x, y, height, alphaDeg, betaDeg;
    double offsetNs = 0;
    std::int32_t model = 1;
};

inline TRadiatorInfo MountRadiator(const Mount &m)
{
    constexpr double deg = std::numbers::pi / 180;
    return {m.model, m.height, m.x, m.y, m.alphaDeg * deg, m.betaDeg * deg};
}

struct CaseRoom {
    std::string name;
    double length, width;
    int channels;
    std::vector<Mount> mounts;
    std::vector<double> carriers = {}; // MHz; empty: the defaults
    double ambient = 1;

    ReceptionSettings Settings() const
    {
        ReceptionSettings s;
        for (std::size_t k = 0; k < carriers.size(); ++k)
            s.CarrierMHz[k] = carriers[k];
        s.Ambient = ambient;
        return s;
    }

    TRadiatorList List() const
    {
        TRadiatorList list;
        for (const Mount &m : mounts)
            list.push_back(std::make_unique<TRadiatorInfo>(MountRadiator(m)));
        return list;
    }

    std::vector<double> Offsets() const
    {
        std::vector<double> o;
        for (const Mount &m : mounts)
            o.push_back(m.offsetNs);
        return o;
    }

    ReceptionRoom Model() const { return MakeReceptionRoom(List(), channels, length, width, Offsets(), Settings()); }

    ReferenceRoom Reference() const
    {
        ReferenceRoom r;
        r.length = length;
        r.width = width;
        r.channels = channels;
        for (const Mount &m : mounts)
            r.radiators.push_back(MountRadiator(m));
        r.offsets = Offsets();
        r.carriers = CarrierFrequencies(Settings(), channels);
        r.ambient = ambient;
        return r;
    }
};

// Two radiators on one wall, 6 m high and tilted 30 degrees,
// `apart` metres from each other, 8 channels on carriers f1 and f2.
inline CaseRoom OneWall(double apart, double f1, double f2, double mismatchNs = 0)
{
    return {"OneWall", 60, 60, 8, {{0, 30 - apart / 2, 6, 0, 30, 0}, {0, 30 + apart / 2, 6, 0, 30, mismatchNs}},
            {f1, f2}};
}
