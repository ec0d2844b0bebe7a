/*
 * Paints an RGB picture pixel by pixel from gradients, a bright spot, a repeating texture and
 * seeded noise, clamped to bytes.
 */
#include "support/PhotoLike.h"

#include <algorithm>
#include <random>

QImage PhotoLike(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB888);
    std::minstd_rand random(seed);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 3;
            const int dy = y - height / 2;
            // The spot's reach scales with the picture, so small ones look alike.
            const qint64 reach = std::max<qint64>(1, qint64{width} * height / 600);
            // At 4000 x 3000 reach is 20000, so the spot adds 90 at its centre and fades out about
            // 1340 pixels away.
            const int spot =
                int(std::max<qint64>(0, 90 - (qint64{dx} * dx + qint64{dy} * dy) / reach));
            const int sky = 255 * y / height;
            const int texture = ((x * 7 + y * 3) % 23) - 11 + ((x / 5 + y / 3) % 9);
            // Only red takes the spot, which gives it a warm tint.
            const int channels[3] = {60 + sky / 2 + spot + texture, 90 + 120 * x / width + texture,
                                     200 - sky / 2 - texture};
            for (int c = 0; c < 3; ++c) {
                line[x * 3 + c] = uchar(std::clamp(channels[c] + noise(random), 0, 255));
            }
        }
    }
    return image;
}
