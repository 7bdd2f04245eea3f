// Serves the page the way the editor's resource provider does: the same seven paths,
// compared exactly (no decoding, no query stripping, no index for folders), with the
// same MIME types, and nothing else. The framework's two scripts come straight from
// the JUCE tree. The two pictures are answered only when their files exist.

const fs = require ("node:fs");
const http = require ("node:http");
const path = require ("node:path");

function servedFiles ({ webDir, juceScriptDir, imageDir })
{
    const indexHtml = { file: path.join (webDir, "index.html"), type: "text/html" };

    return new Map ([
        ["/", indexHtml],
        ["/index.html", indexHtml],
        ["/js/juce/index.js", { file: path.join (juceScriptDir, "index.js"), type: "text/javascript" }],
        ["/js/juce/check_native_interop.js", { file: path.join (juceScriptDir, "check_native_interop.js"), type: "text/javascript" }],
        ["/img/paper.jpg", { file: path.join (imageDir, "paper.jpg"), type: "image/jpeg" }],
        ["/img/carrot.png", { file: path.join (imageDir, "carrot.png"), type: "image/png" }],
        ["/modules/preset-manager.js", { file: path.join (webDir, "modules", "preset-manager.js"), type: "text/javascript" }],
    ]);
}

async function startPageServer (folders)
{
    const files = servedFiles (folders);
    const requests = [];
    const misses = [];

    const server = http.createServer ((request, response) =>
    {
        requests.push (request.url);
        const entry = files.get (request.url);

        if (entry !== undefined && fs.existsSync (entry.file))
        {
            // Read afresh for every request, as the provider copies its bytes for every answer.
            const body = fs.readFileSync (entry.file);
            response.writeHead (200, { "Content-Type": entry.type, "Content-Length": body.length });
            response.end (body);
            return;
        }

        misses.push (request.url);
        response.writeHead (404);
        response.end();
    });

    await new Promise ((resolve) => server.listen (0, "127.0.0.1", resolve));

    return {
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        misses,
        close: () => new Promise ((resolve) =>
        {
            server.close (resolve);
            server.closeAllConnections();
        }),
    };
}

module.exports = { startPageServer, servedFiles };
