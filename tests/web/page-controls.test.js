// The page's controls against the editor's relays: knob drags, read-outs and tempo-sync
// names, toggles, the waveform menu, the smoothing slider and the preview drawing.

const { describe, test, before, after } = require ("node:test");
const assert = require ("node:assert/strict");

const { startSession, settle, callEditor, editorRecord } = require ("./support/harness");

let session;

before (async () => { session = await startSession(); });
after (async () => { await session.close(); });

const speedNormalised = (hz) => (hz - 0.1) / 19.9;
const text = (page, selector) => page.textContent (selector);

async function setParameter (page, id, normalised)
{
    await callEditor (page, "setParameter", id, normalised);
    await settle (page);
}

function rotationOf (transform)
{
    const match = /rotate\((-?[\d.e-]+)deg\)/.exec (transform);
    assert.ok (match, `no rotation in "${transform}"`);
    return Number (match[1]);
}

describe ("knobs", () =>
{
    // Room above the knobs for a long upward drag.
    const tallView = { width: 800, height: 1000 };

    for (const knob of [
        { id: "speed", maxText: "20.0 Hz", middle: [0.45, 0.55] },
        { id: "depth", maxText: "100.0%", middle: [0.45, 0.55] },
    ])
    {
        test (`a 200-pixel upward drag takes ${knob.id} from its minimum to its maximum, and no further`, async () =>
        {
            const { page } = await session.openPage ({ viewport: tallView, editor: { parameters: { [knob.id]: 0 } } });
            const box = await page.locator (`#${knob.id}Knob`).boundingBox();
            const x = box.x + box.width / 2;
            const y = box.y + box.height / 2;

            await page.mouse.move (x, y);
            await page.mouse.down();
            await page.mouse.move (x, y - 100, { steps: 10 });
            await settle (page);
            const halfway = await callEditor (page, "normalised", knob.id);
            assert.ok (halfway > knob.middle[0] && halfway < knob.middle[1], `after 100 pixels: ${halfway}`);

            await page.mouse.move (x, y - 200, { steps: 10 });
            await settle (page);
            assert.equal (await callEditor (page, "normalised", knob.id), 1);
            assert.equal (await text (page, `#${knob.id}Value`), knob.maxText);
            assert.equal (rotationOf (await page.evaluate ((id) => document.getElementById (id).style.transform, `${knob.id}Indicator`)), 140);

            // Further up keeps the maximum; the way back down lowers it from there at once.
            await page.mouse.move (x, y - 350, { steps: 15 });
            await settle (page);
            assert.equal (await callEditor (page, "normalised", knob.id), 1);

            await page.mouse.move (x, y - 250, { steps: 10 });
            await settle (page);
            const lowered = await callEditor (page, "normalised", knob.id);
            assert.ok (lowered > knob.middle[0] && lowered < knob.middle[1], `after 100 pixels down: ${lowered}`);

            await page.mouse.up();
            await settle (page);
            assert.deepEqual (await editorRecord (page, "gestures"), [{ id: knob.id, phase: "begin" }, { id: knob.id, phase: "end" }]);

            // The drag has ended: moving the mouse changes nothing.
            await page.mouse.move (x, y - 400, { steps: 5 });
            await settle (page);
            assert.equal (await callEditor (page, "normalised", knob.id), lowered);

            await page.close();
        });
    }

    test ("a quick drag loses no travel when the relay reports each step back late", async () =>
    {
        // As in the real editor, where a report can arrive after the next step has gone out.
        const { page } = await session.openPage ({ viewport: tallView, editor: { parameters: { speed: 0 }, reportDelayMs: 40 } });
        const box = await page.locator ("#speedKnob").boundingBox();
        const x = box.x + box.width / 2;
        const y = box.y + box.height / 2;

        await page.mouse.move (x, y);
        await page.mouse.down();
        await page.mouse.move (x, y - 100, { steps: 20 });
        await settle (page);
        const halfway = await callEditor (page, "normalised", "speed");
        assert.ok (halfway > 0.49 && halfway < 0.51, `after 100 pixels: ${halfway}`);

        await page.mouse.move (x, y - 200, { steps: 20 });
        await settle (page);
        assert.equal (await callEditor (page, "normalised", "speed"), 1);

        await page.mouse.move (x, y - 140, { steps: 12 });
        await page.mouse.up();
        await settle (page);
        const lowered = await callEditor (page, "normalised", "speed");
        assert.ok (lowered > 0.69 && lowered < 0.71, `after 60 pixels down: ${lowered}`);
        assert.equal (await text (page, "#speedValue"), (0.1 + lowered * 19.9).toFixed (1) + " Hz");

        await page.close();
    });

    test ("the read-outs follow the parameters with one decimal", async () =>
    {
        const { page } = await session.openPage();

        const cases = [
            ["speed", speedNormalised (4.5), "#speedValue", "4.5 Hz"],
            ["speed", 0, "#speedValue", "0.1 Hz"],
            ["speed", 1, "#speedValue", "20.0 Hz"],
            ["speed", 0.05, "#speedValue", "1.1 Hz"],
            ["depth", 0.75, "#depthValue", "75.0%"],
            ["depth", 0, "#depthValue", "0.0%"],
            ["depth", 0.12345, "#depthValue", "12.3%"],
            ["depth", 1, "#depthValue", "100.0%"],
        ];

        for (const [id, normalised, selector, expected] of cases)
        {
            await setParameter (page, id, normalised);
            assert.equal (await text (page, selector), expected, `${id} at ${normalised}`);
        }

        await page.close();
    });
});

describe ("tempo sync", () =>
{
    test ("names the speed as the nearest note division at 120 BPM", async () =>
    {
        const { page } = await session.openPage ({ editor: { parameters: { tempoSync: 1 } } });

        // 4.5 Hz lies as far from 1/8 (4 Hz) as from 1/8Q (5 Hz): the earlier entry wins.
        const cases = [[4.5, "1/8"], [4, "1/8"], [5, "1/8Q"], [8, "1/16"], [6, "1/8T"], [20, "1/32Q"], [0.1, "1/1"], [1.3, "1/2Q"]];

        for (const [hz, name] of cases)
        {
            await setParameter (page, "speed", speedNormalised (hz));
            assert.equal (await text (page, "#speedValue"), name, `${hz} Hz`);
        }

        await page.close();
    });

    test ("the toggle switches the read-out between Hz and divisions without moving the knob", async () =>
    {
        const { page } = await session.openPage();
        const indicator = () => page.evaluate (() => document.getElementById ("speedIndicator").style.transform);
        const angle = await indicator();

        await page.click ("#tempoButton");
        await settle (page);
        assert.equal (await callEditor (page, "normalised", "tempoSync"), 1);
        assert.equal (await page.evaluate (() => document.getElementById ("tempoButton").classList.contains ("active")), true);
        assert.equal (await text (page, "#speedValue"), "1/8");

        await setParameter (page, "speed", speedNormalised (8));
        assert.equal (await text (page, "#speedValue"), "1/16");

        // The host switches it off again: back to Hz, with the knob where it was.
        await setParameter (page, "speed", speedNormalised (4.5));
        await setParameter (page, "tempoSync", 0);
        assert.equal (await text (page, "#speedValue"), "4.5 Hz");
        assert.equal (await indicator(), angle);
        assert.equal (await page.evaluate (() => document.getElementById ("tempoButton").classList.contains ("active")), false);

        await page.close();
    });
});

describe ("toggles", () =>
{
    test ("a click sends the opposite value as one complete gesture, and the relay's answer lights the button", async () =>
    {
        const { page } = await session.openPage();
        const active = () => page.evaluate (() => document.getElementById ("panButton").classList.contains ("active"));

        await page.click ("#panButton");
        await settle (page);
        assert.equal (await callEditor (page, "normalised", "panSync"), 1);
        assert.equal (await active(), true);

        await page.click ("#panButton");
        await settle (page);
        assert.equal (await callEditor (page, "normalised", "panSync"), 0);
        assert.equal (await active(), false);

        const sent = (await editorRecord (page, "received"))
            .filter ((m) => m.eventId === "__juce__togglepanSync" && m.payload.eventType === "valueChanged")
            .map ((m) => m.payload.value);
        assert.deepEqual (sent, [true, false]);
        assert.deepEqual ((await editorRecord (page, "gestures")).map ((g) => g.phase), ["begin", "end", "begin", "end"]);

        await page.close();
    });
});

describe ("waveform menu", () =>
{
    test ("follows the relay: 0.6 selects Noise", async () =>
    {
        const { page } = await session.openPage();

        await setParameter (page, "waveform", 0.6);
        assert.equal (await page.inputValue ("#waveformSelect"), "3");
        assert.equal (await page.evaluate (() => document.getElementById ("waveformSelect").selectedOptions[0].textContent), "Noise");

        await page.close();
    });

    test ("choosing an option sends its number divided by five, without a gesture", async () =>
    {
        const { page } = await session.openPage();
        const names = ["Sine", "Triangle", "Phasor", "Noise", "Square", "Pulse"];

        for (const index of [5, 0, 3, 1, 4, 2])
        {
            await page.selectOption ("#waveformSelect", { label: names[index] });
            await settle (page);
            assert.equal (await callEditor (page, "normalised", "waveform"), Math.fround (index / 5), names[index]);
            assert.equal (await callEditor (page, "plain", "waveform"), index, names[index]);
        }

        // "Pulse" went to the relay as the plain index 5, which is the normalised value 1.
        const firstSent = (await editorRecord (page, "received"))
            .find ((m) => m.eventId === "__juce__sliderwaveform" && m.payload.eventType === "valueChanged");
        assert.equal (firstSent.payload.value, 5);
        assert.deepEqual (await editorRecord (page, "gestures"), []);

        await page.close();
    });
});

describe ("smoothing slider", () =>
{
    test ("follows the relay and sends what the user sets, without a gesture", async () =>
    {
        const { page } = await session.openPage();

        await setParameter (page, "smoothing", 0.5);
        assert.equal (await page.inputValue ("#smoothingSlider"), "50");

        await page.locator ("#smoothingSlider").fill ("70");
        await settle (page);
        assert.equal (await callEditor (page, "plain", "smoothing"), 70);
        assert.equal (await page.inputValue ("#smoothingSlider"), "70");

        await page.focus ("#smoothingSlider");
        await page.keyboard.press ("ArrowLeft");
        await settle (page);
        assert.equal (await callEditor (page, "plain", "smoothing"), 69);
        assert.deepEqual (await editorRecord (page, "gestures"), []);

        await page.close();
    });
});

describe ("preview", () =>
{
    // Where the wave's own stroke (opaque, unlike the faint grid) lies on the canvas bitmap.
    function tracePreview (page)
    {
        return page.evaluate (() =>
        {
            const canvas = document.getElementById ("waveformCanvas");
            const { width, height } = canvas;
            const pixels = canvas.getContext ("2d").getImageData (0, 0, width, height).data;
            let top = height;
            let bottom = -1;
            const columns = new Set();
            const inColumn = (x) =>
            {
                const rows = [];
                for (let y = 0; y < height; ++y)
                    if (pixels[(y * width + x) * 4 + 3] > 200)
                        rows.push (y);
                return rows;
            };

            for (let y = 0; y < height; ++y)
            {
                for (let x = 0; x < width; ++x)
                {
                    if (pixels[(y * width + x) * 4 + 3] > 200)
                    {
                        top = Math.min (top, y);
                        bottom = Math.max (bottom, y);
                        columns.add (x);
                    }
                }
            }

            return {
                width,
                height,
                layout: [canvas.offsetWidth, canvas.offsetHeight],
                top,
                bottom,
                coveredColumns: columns.size,
                eighth: inColumn (Math.round (width / 8)),
            };
        });
    }

    test ("is drawn at twice the layout size", async () =>
    {
        const { page } = await session.openPage();
        const trace = await tracePreview (page);

        assert.deepEqual ([trace.width, trace.height], [trace.layout[0] * 2, trace.layout[1] * 2]);
        assert.equal (trace.layout[0], trace.layout[1], "the preview is square");
        await page.close();
    });

    test ("depth 0 draws a flat line through the centre", async () =>
    {
        const { page } = await session.openPage ({ editor: { parameters: { depth: 0, waveform: 0.8 } } });
        const trace = await tracePreview (page);
        const centre = trace.height / 2;

        assert.ok (trace.top >= centre - 3 && trace.bottom <= centre + 3, `stroke between rows ${trace.top} and ${trace.bottom}`);
        assert.ok (trace.coveredColumns >= trace.width - 2, `only ${trace.coveredColumns} of ${trace.width} columns drawn`);

        await page.close();
    });

    test ("full depth fills 80 % of the height, with +1 at the top", async () =>
    {
        const { page } = await session.openPage ({ editor: { parameters: { depth: 1, smoothing: 0, waveform: 0 } } });
        const trace = await tracePreview (page);
        const expectedTop = trace.height * 0.1;
        const expectedBottom = trace.height * 0.9;

        assert.ok (Math.abs (trace.top - expectedTop) <= 4, `top ${trace.top}, expected about ${expectedTop}`);
        assert.ok (Math.abs (trace.bottom - expectedBottom) <= 4, `bottom ${trace.bottom}, expected about ${expectedBottom}`);
        // An eighth of the way across, the sine is at its first crest: near the top.
        assert.ok (trace.eighth.length > 0 && Math.abs (Math.min (...trace.eighth) - expectedTop) <= 4, `crest at rows ${trace.eighth}`);

        await page.close();
    });

    test ("is redrawn when depth, waveform or smoothing change", async () =>
    {
        const { page } = await session.openPage ({ editor: { parameters: { depth: 1, smoothing: 0, waveform: 0 } } });
        const snapshot = () => page.evaluate (() => document.getElementById ("waveformCanvas").toDataURL());
        let last = await snapshot();

        for (const [id, value] of [["depth", 0.5], ["waveform", 0.4], ["smoothing", 0.9]])
        {
            await setParameter (page, id, value);
            const now = await snapshot();
            assert.notEqual (now, last, `the preview did not change with ${id}`);
            last = now;
        }

        await page.close();
    });
});
