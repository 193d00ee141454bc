#include "inspect/star.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <vector>

#include "inspect/inspect_texts.h"
#include "inspect/statistics.h"
#include "rtl/messages.h"

namespace korimo::inspect {

namespace {

// FWHM = 2 sqrt(2 ln 2) sigma.
const double kFwhmPerSigma = 2 * std::sqrt(2 * std::numbers::ln2);
constexpr int kMinAnnulusPixels = 8;

struct TPixel {
    int column;  // 0-based within the fit window
    int row;
    double value;
};

// The pixels of the fit and the window's position.
struct TFitData {
    int x0 = 0;  // image x of window column 0
    int y0 = 0;
    int columns = 0;
    int rows = 0;
    std::vector<TPixel> pixels;
    // Per column and per row: the Gaussian integrated over the pixel and its derivatives by
    // the centre and by sigma, recomputed for each parameter vector.
    std::vector<double> g[2], dCentre[2], dSigma[2];
};

// The integral over one pixel of exp(-(u - c)^2 / (2 s^2)) along one axis, for pixels first..
// first + n - 1 (image coordinates), and its derivatives by c and s.
void IntegratedGaussian(int first, int n, double c, double s, std::vector<double>& g,
                        std::vector<double>& dc, std::vector<double>& ds) {
    const double root = std::sqrt(std::numbers::pi / 2);
    const double toErf = 1 / (std::numbers::sqrt2 * s);
    g.resize(static_cast<std::size_t>(n));
    dc.resize(g.size());
    ds.resize(g.size());
    const auto edge = [&](double u, double& value, double& byU, double& byS) {
        const double e = std::exp(-u * u / (2 * s * s));
        const double erf = std::erf(u * toErf);
        value = root * s * erf;
        byU = e;
        byS = root * erf - (u / s) * e;
    };
    double v0, u0, s0;
    edge(first - 0.5 - c, v0, u0, s0);
    for (int i = 0; i < n; ++i) {
        double v1, u1, s1;
        edge(first + i + 0.5 - c, v1, u1, s1);
        const auto k = static_cast<std::size_t>(i);
        g[k] = v1 - v0;
        dc[k] = -(u1 - u0);
        ds[k] = s1 - s0;
        v0 = v1;
        u0 = u1;
        s0 = s1;
    }
}

constexpr int kParameters = 6;

// The least-squares problem as Eigen's Levenberg-Marquardt (unsupported/Eigen/LevenbergMarquardt,
// MINPACK's lmder in C++, header-only; under the MINPACK licence, BSD-like, and the MPL-2.0; the
// build defines EIGEN_MPL2_ONLY, which makes any Eigen header under another licence an error)
// wants it: the residuals (model - value) of the pixels and their Jacobian. Parameters:
// amplitude, centre x, centre y, sigma x, sigma y, background.
struct TProfileFit {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    using QRSolver = Eigen::ColPivHouseholderQR<JacobianType>;

    TFitData& d;

    Eigen::Index values() const { return static_cast<Eigen::Index>(d.pixels.size()); }
    Eigen::Index inputs() const { return kParameters; }

    void Prepare(const InputType& p) const {
        IntegratedGaussian(d.x0, d.columns, p[1], p[3], d.g[0], d.dCentre[0], d.dSigma[0]);
        IntegratedGaussian(d.y0, d.rows, p[2], p[4], d.g[1], d.dCentre[1], d.dSigma[1]);
    }

    int operator()(const InputType& p, ValueType& f) const {
        Prepare(p);
        const double a = p[0];
        const double b = p[5];
        for (std::size_t i = 0; i < d.pixels.size(); ++i) {
            const TPixel& px = d.pixels[i];
            const auto c = static_cast<std::size_t>(px.column);
            const auto r = static_cast<std::size_t>(px.row);
            f[static_cast<Eigen::Index>(i)] = b + a * d.g[0][c] * d.g[1][r] - px.value;
        }
        return 0;
    }

    int df(const InputType& p, JacobianType& j) const {
        Prepare(p);
        const double a = p[0];
        for (std::size_t i = 0; i < d.pixels.size(); ++i) {
            const TPixel& px = d.pixels[i];
            const auto c = static_cast<std::size_t>(px.column);
            const auto r = static_cast<std::size_t>(px.row);
            const double gx = d.g[0][c];
            const double gy = d.g[1][r];
            const auto row = static_cast<Eigen::Index>(i);
            j(row, 0) = gx * gy;
            j(row, 1) = a * d.dCentre[0][c] * gy;
            j(row, 2) = a * gx * d.dCentre[1][r];
            j(row, 3) = a * d.dSigma[0][c] * gy;
            j(row, 4) = a * gx * d.dSigma[1][r];
            j(row, 5) = 1;
        }
        return 0;
    }
};

// The value of (x, y), 1-based, inside the image.
double At(const TRawImage& image, int x, int y) {
    return image.Value(x, y);
}

}  // namespace

bool PointInImage(const TRawImage& image, double X, double Y) {
    return X >= 0.5 && X < image.Width() + 0.5 && Y >= 0.5 && Y < image.Height() + 0.5;
}

TStarResult MeasureStar(const TRawImage& image, double X, double Y, double Radius) {
    if (!(Radius > 0 && Radius <= kMaxStarRadius))
        throw std::logic_error("MeasureStar: the radius must lie above 0 and at most 100");
    if (!PointInImage(image, X, Y)) throw EOutsideImage(rtl::kMsgPointOutside);

    // 1. The brightest finite pixel within the radius.
    const double r2 = Radius * Radius;
    int peakX = 0, peakY = 0;
    double peakValue = -std::numeric_limits<double>::infinity();
    const TPixelRect near = image.Clip(
        {static_cast<int>(std::floor(X - Radius)), static_cast<int>(std::floor(Y - Radius)),
         static_cast<int>(std::ceil(X + Radius)), static_cast<int>(std::ceil(Y + Radius))});
    for (int y = near.y0; y <= near.y1; ++y) {
        for (int x = near.x0; x <= near.x1; ++x) {
            if ((x - X) * (x - X) + (y - Y) * (y - Y) > r2) continue;
            const double v = At(image, x, y);
            if (std::isfinite(v) && v > peakValue) {
                peakValue = v;
                peakX = x;
                peakY = y;
            }
        }
    }
    if (peakX == 0) throw EMeasurement(rtl::NoStarText(Radius));

    // 2. The background and its noise from the annulus.
    std::vector<double> annulus;
    const double inner = 2 * Radius;
    const double outer = 3 * Radius;
    const TPixelRect ring = image.Clip(
        {static_cast<int>(std::floor(peakX - outer)), static_cast<int>(std::floor(peakY - outer)),
         static_cast<int>(std::ceil(peakX + outer)), static_cast<int>(std::ceil(peakY + outer))});
    for (int y = ring.y0; y <= ring.y1; ++y) {
        for (int x = ring.x0; x <= ring.x1; ++x) {
            const double d2 = double(x - peakX) * (x - peakX) + double(y - peakY) * (y - peakY);
            if (d2 < inner * inner || d2 > outer * outer) continue;
            const double v = At(image, x, y);
            if (std::isfinite(v)) annulus.push_back(v);
        }
    }
    if (std::ssize(annulus) < kMinAnnulusPixels) throw EMeasurement(rtl::kMsgNoBackground);
    const auto median = [](std::vector<double> v) {
        const auto mid = v.size() / 2;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
        const double upper = v[mid];
        if (v.size() % 2 == 1) return upper;
        return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)) +
                upper) /
               2;
    };
    const double background = median(annulus);
    std::vector<double> deviations(annulus.size());
    for (std::size_t i = 0; i < annulus.size(); ++i)
        deviations[i] = std::fabs(annulus[i] - background);
    const double sigma = kMadToSigma * median(deviations);

    // 3. A star stands out.
    const double height = peakValue - background;
    if (!(height > 5 * sigma)) throw EMeasurement(rtl::NoStarText(Radius));

    // 4. The fit.
    const int half = static_cast<int>(std::ceil(1.5 * Radius));
    const TPixelRect box = image.Clip({peakX - half, peakY - half, peakX + half, peakY + half});
    TFitData data;
    data.x0 = box.x0;
    data.y0 = box.y0;
    data.columns = box.x1 - box.x0 + 1;
    data.rows = box.y1 - box.y0 + 1;
    int aboveHalf = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            const double v = At(image, x, y);
            if (!std::isfinite(v)) continue;
            data.pixels.push_back({x - box.x0, y - box.y0, v});
            const double d2 = double(x - peakX) * (x - peakX) + double(y - peakY) * (y - peakY);
            if (d2 <= r2 && v - background > height / 2) ++aboveHalf;
        }
    }
    if (std::ssize(data.pixels) <= kParameters) throw EMeasurement(rtl::kMsgFitFailed);
    // The first sigma from the area above half the peak: pi (FWHM / 2)^2.
    const double sigma0 =
        std::max(0.5, 2 * std::sqrt(aboveHalf / std::numbers::pi) / kFwhmPerSigma);
    Eigen::VectorXd p(kParameters);
    p << height, double(peakX), double(peakY), sigma0, sigma0, background;

    // Converged when the trust region has shrunk to 1e-10 of the norm of the scaled parameters,
    // the residuals stand orthogonal to each column of the Jacobian within a cosine of 1e-10, or
    // no step reduces the sum of squares any more in double precision. A fit still moving after
    // 200 accepted steps has not settled: it is creeping towards a vanishing width, as on a hot
    // pixel or an undersampled faint star.
    constexpr Eigen::Index kMaxSteps = 200;
    TProfileFit problem{data};
    Eigen::LevenbergMarquardt<TProfileFit> fit(problem);
    fit.setXtol(1e-10);
    fit.setFtol(0);
    fit.setGtol(1e-10);
    fit.setMaxfev(20 * kMaxSteps);  // a backstop; each step evaluates the residuals about once
    auto status = fit.minimizeInit(p);
    if (status == Eigen::LevenbergMarquardtSpace::NotStarted) {
        do {
            status = fit.minimizeOneStep(p);
        } while (status == Eigen::LevenbergMarquardtSpace::Running &&
                 fit.iterations() <= kMaxSteps);
    }
    TStarResult result;
    result.peak = p[0];
    result.x = p[1];
    result.y = p[2];
    const double sx = std::fabs(p[3]);
    const double sy = std::fabs(p[4]);
    // info() is Success only after one of the convergence tests above; a fit stopped at the
    // step limit is still Running, one that ran out of evaluations reports NoConvergence.
    const bool settled = fit.info() == Eigen::Success && result.peak > 0 &&
                         std::fabs(result.x - peakX) <= Radius &&
                         std::fabs(result.y - peakY) <= Radius && sx > 0.05 && sy > 0.05 &&
                         sx < 2 * Radius && sy < 2 * Radius;
    if (!settled) throw EMeasurement(rtl::kMsgFitFailed);
    result.background = background;
    result.fwhm_x = kFwhmPerSigma * sx;
    result.fwhm_y = kFwhmPerSigma * sy;
    result.fwhm = (result.fwhm_x + result.fwhm_y) / 2;

    // 5. The flux within the aperture and its signal-to-noise ratio.
    const double aperture = std::min(2 * std::max(result.fwhm_x, result.fwhm_y), inner);
    const TPixelRect around = image.Clip({static_cast<int>(std::floor(result.x - aperture)),
                                          static_cast<int>(std::floor(result.y - aperture)),
                                          static_cast<int>(std::ceil(result.x + aperture)),
                                          static_cast<int>(std::ceil(result.y + aperture))});
    double flux = 0;
    double n = 0;
    for (int y = around.y0; y <= around.y1; ++y) {
        for (int x = around.x0; x <= around.x1; ++x) {
            const double dx = x - result.x;
            const double dy = y - result.y;
            if (dx * dx + dy * dy > aperture * aperture) continue;
            const double v = At(image, x, y);
            if (!std::isfinite(v)) continue;
            flux += v - background;
            n += 1;
        }
    }
    result.flux = flux;
    const double noise = sigma * std::sqrt(n * (1 + n / static_cast<double>(annulus.size())));
    result.snr = noise > 0 ? flux / noise : std::numeric_limits<double>::infinity();
    return result;
}

}  // namespace korimo::inspect
