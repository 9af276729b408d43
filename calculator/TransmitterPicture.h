#pragma once
// The front panel of the transmitter that the window shows above the master
// and the slave tables; built into the program as JPEG bytes.

#include <QByteArray>
#include <QImage>

QByteArray TransmitterPictureBytes();

// The decoded picture; a null image when it cannot be decoded.
QImage TransmitterPicture();
