// The page's document and look: markup before any script, the first state before and
// after the relays report, the panel's size and place, what the pointer reaches, the
// paths the page asks for, and screenshots for a human eye.

const { describe, test, before, after } = require ("node:test");
const assert = require ("node:assert/strict");
const path = require ("node:path");

const { startSession, settle, callEditor, editorRecord, artefactDir } = require ("./support/harness");

let session;

before (async () => { session = await startSession(); });
after (async () => { await session.close(); });

// Every element with an id: tag, classes, text and attributes as the markup gives them.
const ELEMENTS_WITH_IDS = [
    { id: "prevPreset",      tag: "BUTTON", classes: ["preset-nav-btn"], text: "<", title: "Previous preset" },
    { id: "presetName",      tag: "SPAN",   classes: ["preset-name"], text: "Default", title: "Click to see all presets" },
    { id: "nextPreset",      tag: "BUTTON", classes: ["preset-nav-btn"], text: ">", title: "Next preset" },
    { id: "loadPreset",      tag: "BUTTON", classes: ["preset-load-btn"], text: "Load", title: "Load preset from file" },
    { id: "savePreset",      tag: "BUTTON", classes: ["preset-save-btn"], text: "Save", title: "Save current settings" },
    { id: "presetDropdown",  tag: "DIV",    classes: ["preset-dropdown"], text: "" },
    { id: "panButton",       tag: "BUTTON", classes: ["toggle-button"], text: "Pan Sync" },
    { id: "tempoButton",     tag: "BUTTON", classes: ["toggle-button"], text: "Tempo Sync" },
    { id: "speedKnob",       tag: "DIV",    classes: ["knob"], text: "" },
    { id: "speedIndicator",  tag: "DIV",    classes: ["knob-indicator"], text: "" },
    { id: "speedValue",      tag: "DIV",    classes: ["knob-value"], text: "4.5 Hz" },
    { id: "depthKnob",       tag: "DIV",    classes: ["knob"], text: "" },
    { id: "depthIndicator",  tag: "DIV",    classes: ["knob-indicator"], text: "" },
    { id: "depthValue",      tag: "DIV",    classes: ["knob-value"], text: "75%" },
    { id: "waveformSelect",  tag: "SELECT", classes: ["waveform-selector"] },
    { id: "waveformCanvas",  tag: "CANVAS", classes: ["visualizer"], text: "" },
    { id: "smoothingSlider", tag: "INPUT",  classes: ["slider"] },
    { id: "versionLabel",    tag: "SPAN",   classes: ["version"], text: "" },
];

function readControls (page)
{
    return page.evaluate (() => ({
        presetName: document.getElementById ("presetName").textContent,
        speedText: document.getElementById ("speedValue").textContent,
        depthText: document.getElementById ("depthValue").textContent,
        waveform: document.getElementById ("waveformSelect").value,
        waveformText: document.getElementById ("waveformSelect").selectedOptions[0].textContent,
        smoothing: document.getElementById ("smoothingSlider").value,
        panActive: document.getElementById ("panButton").classList.contains ("active"),
        tempoActive: document.getElementById ("tempoButton").classList.contains ("active"),
        speedTransform: document.getElementById ("speedIndicator").style.transform,
        depthTransform: document.getElementById ("depthIndicator").style.transform,
        version: document.getElementById ("versionLabel").textContent,
        dropdownShown: getComputedStyle (document.getElementById ("presetDropdown")).display !== "none",
    }));
}

function rotation (transform)
{
    const match = /^translateX\(-50%\) rotate\((-?[\d.e-]+)deg\)$/.exec (transform);
    assert.ok (match, `unexpected knob transform "${transform}"`);
    return Number (match[1]);
}

describe ("the document before any script runs", () =>
{
    test ("holds the head, the element tree and the first texts and values", async () =>
    {
        const { page } = await session.openPage ({ javaScriptEnabled: false });

        const head = await page.evaluate (() => ({
            doctype: document.doctype && document.doctype.name,
            lang: document.documentElement.lang,
            charset: document.characterSet,
            viewport: document.querySelector ('meta[name="viewport"]').content,
            title: document.title,
            styleElements: document.querySelectorAll ("style").length,
            styleSheetLinks: document.querySelectorAll ('link[rel="stylesheet"]').length,
            bodyScripts: [...document.body.querySelectorAll ("script")].map ((s) => ({ type: s.type, src: s.getAttribute ("src") })),
        }));

        assert.deepEqual (head, {
            doctype: "html",
            lang: "en",
            charset: "UTF-8",
            viewport: "width=device-width, initial-scale=1.0",
            title: "Quivera",
            styleElements: 1,
            styleSheetLinks: 0,
            bodyScripts: [{ type: "module", src: "js/juce/check_native_interop.js" }, { type: "module", src: null }],
        });

        for (const expected of ELEMENTS_WITH_IDS)
        {
            const actual = await page.evaluate ((id) =>
            {
                const element = document.getElementById (id);
                return element && { tag: element.tagName, classes: [...element.classList], text: element.textContent, title: element.title };
            }, expected.id);

            assert.ok (actual, `no element with the id ${expected.id}`);
            assert.equal (actual.tag, expected.tag, `${expected.id} tag`);
            assert.deepEqual (actual.classes, expected.classes, `${expected.id} classes`);

            if (expected.text !== undefined)
                assert.equal (actual.text.trim(), expected.text, `${expected.id} text`);

            if (expected.title !== undefined)
                assert.equal (actual.title, expected.title, `${expected.id} tooltip`);
        }

        const structure = await page.evaluate (() => ({
            panelChildren: [...document.querySelector (".plugin-container").children].map ((e) => e.className),
            images: [...document.querySelectorAll ("img")].map ((i) => [i.className, i.getAttribute ("src"), i.alt]),
            depthContainer: document.getElementById ("depthKnob").parentElement.className,
            options: [...document.getElementById ("waveformSelect").options].map ((o) => [o.value, o.textContent, o.hasAttribute ("selected")]),
            slider: ["type", "min", "max", "value"].map ((name) => document.getElementById ("smoothingSlider").getAttribute (name)),
            footer: [...document.querySelector (".footer-brand").children].map ((e) => e.textContent),
            labels: [...document.querySelectorAll ("label.section-label")].map ((l) => [l.textContent, l.htmlFor]),
        }));

        assert.deepEqual (structure.panelChildren, ["background", "botanical-overlay", "content", "footer-brand"]);
        assert.deepEqual (structure.images, [["background", "img/paper.jpg", "Background"], ["botanical-overlay", "img/carrot.png", "Botanical"]]);
        assert.equal (structure.depthContainer, "knob-container depth-knob-container");
        assert.deepEqual (structure.options, [
            ["0", "Sine", false], ["1", "Triangle", false], ["2", "Phasor", false],
            ["3", "Noise", false], ["4", "Square", false], ["5", "Pulse", false],
        ]);
        assert.deepEqual (structure.slider, ["range", "0", "100", "30"]);
        assert.deepEqual (structure.footer, ["Brenvik Audio", ""]);
        assert.deepEqual (structure.labels, [["Waveform", ""], ["Smoothing", ""]]);

        const look = await page.evaluate (() => ({
            title: getComputedStyle (document.querySelector (".title")).textTransform,
            waveform: document.getElementById ("waveformSelect").selectedOptions[0].textContent,
            dropdown: getComputedStyle (document.getElementById ("presetDropdown")).display,
            toggles: [...document.querySelectorAll (".toggle-button.active")].length,
            indicator: getComputedStyle (document.getElementById ("speedIndicator")).transform,
        }));

        assert.equal (look.title, "uppercase");
        assert.equal (look.waveform, "Sine");
        assert.equal (look.dropdown, "none");
        assert.equal (look.toggles, 0);
        // Unturned: only the shift that centres the 10px-wide pointer.
        assert.equal (look.indicator, "matrix(1, 0, 0, 1, -5, 0)");

        await page.close();
    });
});

describe ("the first state", () =>
{
    test ("shows the controls at their minimum until the relays report, then the parameters", async () =>
    {
        const { page } = await session.openPage ({ editor: { holdRelays: true } });

        const requested = (await editorRecord (page, "received"))
            .filter ((m) => m.payload && m.payload.eventType === "requestInitialUpdate")
            .map ((m) => m.eventId)
            .sort();
        assert.deepEqual (requested, [
            "__juce__sliderdepth", "__juce__slidersmoothing", "__juce__sliderspeed", "__juce__sliderwaveform",
            "__juce__togglepanSync", "__juce__toggletempoSync",
        ]);

        const before = await readControls (page);
        assert.equal (before.speedText, "0.1 Hz");
        assert.equal (before.depthText, "0.0%");
        assert.equal (before.waveform, "0");
        assert.equal (before.smoothing, "0");
        assert.equal (rotation (before.speedTransform), -140);
        assert.equal (rotation (before.depthTransform), -140);
        assert.equal (before.presetName, "Default");
        assert.equal (before.version, "v1.4.7");

        await callEditor (page, "releaseRelays");
        await settle (page);

        const after = await readControls (page);
        assert.equal (after.speedText, "4.5 Hz");
        assert.equal (after.depthText, "75.0%");
        assert.equal (after.waveformText, "Sine");
        assert.equal (after.smoothing, "30");
        assert.equal (after.panActive, false);
        assert.equal (after.tempoActive, false);
        assert.ok (Math.abs (rotation (after.speedTransform) - (-140 + (4.4 / 19.9) * 280)) < 1e-3, after.speedTransform);
        assert.ok (Math.abs (rotation (after.depthTransform) - 70) < 1e-3, after.depthTransform);
        assert.equal (after.dropdownShown, false);

        await page.close();
    });

    test ("follows a restored setting: preset name, toggles, menu and slider", async () =>
    {
        const { page, pageErrors } = await session.openPage ({
            editor: {
                currentPreset: "Auto-Pan",
                parameters: { speed: 0.3, depth: 0.8, waveform: 0.2, smoothing: 0.4, panSync: 1, tempoSync: 0 },
            },
        });

        const controls = await readControls (page);
        assert.equal (controls.presetName, "Auto-Pan");
        assert.equal (controls.speedText, "6.1 Hz");
        assert.equal (controls.depthText, "80.0%");
        assert.equal (controls.waveformText, "Triangle");
        assert.equal (controls.smoothing, "40");
        assert.equal (controls.panActive, true);
        assert.equal (controls.tempoActive, false);
        assert.deepEqual (pageErrors, []);

        await page.close();
    });

    test ("an empty current preset name shows as Default", async () =>
    {
        const { page } = await session.openPage ({ editor: { currentPreset: "" } });
        assert.equal (await page.textContent ("#presetName"), "Default");
        await page.close();
    });

    test ("the version label reads v1.4.7", async () =>
    {
        const { page } = await session.openPage();

        assert.equal (await page.textContent ("#versionLabel"), "v1.4.7");
        assert.deepEqual ((await editorRecord (page, "nativeCalls")).filter ((c) => c.name === "getPluginVersion"),
                          [{ name: "getPluginVersion", params: [] }]);

        await page.close();
    });
});

describe ("the panel", () =>
{
    test ("is 600 x 400 with its border, fills the editor's view and never scrolls", async () =>
    {
        const { page } = await session.openPage();

        const metrics = await page.evaluate (() =>
        {
            const panel = document.querySelector (".plugin-container").getBoundingClientRect();
            const root = document.scrollingElement;
            return {
                panel: [panel.x, panel.y, panel.width, panel.height],
                border: getComputedStyle (document.querySelector (".plugin-container")).borderTopWidth,
                scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
                overflow: [getComputedStyle (document.documentElement).overflow, getComputedStyle (document.body).overflow],
            };
        });

        assert.deepEqual (metrics.panel, [0, 0, 600, 400]);
        assert.equal (metrics.border, "3px");
        assert.equal (metrics.scrolls, false);
        assert.deepEqual (metrics.overflow, ["hidden", "hidden"]);

        await page.close();
    });

    test ("stays centred on the #2a2a2a backdrop in a larger view", async () =>
    {
        const { page } = await session.openPage ({ viewport: { width: 1000, height: 700 } });

        const metrics = await page.evaluate (() =>
        {
            const panel = document.querySelector (".plugin-container").getBoundingClientRect();
            return {
                panel: [panel.x, panel.y, panel.width, panel.height],
                backdrop: getComputedStyle (document.body).backgroundColor,
                corner: document.elementFromPoint (5, 5) === document.body || document.elementFromPoint (5, 5) === document.documentElement,
            };
        });

        assert.deepEqual (metrics.panel, [200, 150, 600, 400]);
        assert.equal (metrics.backdrop, "rgb(42, 42, 42)");
        assert.ok (metrics.corner, "the backdrop, not the panel, lies at the view's corner");

        await page.screenshot ({ path: path.join (artefactDir(), "page-larger-view.png") });
        await page.close();
    });

    test ("no text can be selected, by dragging across it or by selecting all", async () =>
    {
        const { page } = await session.openPage();

        const selectable = await page.evaluate (() =>
            [...document.querySelectorAll ("body *")]
                .filter ((e) => getComputedStyle (e).userSelect !== "none")
                .map ((e) => e.id || e.className || e.tagName));
        assert.deepEqual (selectable, []);

        for (const selector of [".title", ".knob-label", ".section-label", "#presetName"])
        {
            const box = await page.locator (selector).first().boundingBox();
            await page.mouse.move (box.x + 1, box.y + box.height / 2);
            await page.mouse.down();
            await page.mouse.move (box.x + box.width - 1, box.y + box.height / 2, { steps: 5 });
            await page.mouse.up();
            assert.equal (await page.evaluate (() => window.getSelection().toString()), "", `text of ${selector} was selected`);
        }

        await page.mouse.click (5, 395);
        await page.keyboard.press ("Control+A");
        assert.equal (await page.evaluate (() => window.getSelection().toString()), "");

        await page.close();
    });

    test ("the botanical drawing, the footer and the ornaments let the pointer through", async () =>
    {
        const { page } = await session.openPage();

        const pointerEvents = await page.evaluate (() =>
        {
            const style = (selector, pseudo) => getComputedStyle (document.querySelector (selector), pseudo).pointerEvents;
            return {
                overlay: style (".botanical-overlay"),
                footer: style (".footer-brand"),
                knobTexture: style (".knob", "::before"),
                knobMotif: style (".knob", "::after"),
                toggleSign: style (".toggle-button", "::before"),
                toggleRule: style (".toggle-button", "::after"),
            };
        });

        assert.deepEqual (pointerEvents, {
            overlay: "none", footer: "none", knobTexture: "none", knobMotif: "none", toggleSign: "none", toggleRule: "none",
        });

        await page.evaluate (() =>
        {
            window.clickTargets = [];
            document.addEventListener ("click", (event) => window.clickTargets.push (event.target), true);
        });

        for (const selector of [".botanical-overlay", "#versionLabel", ".footer-brand span"])
        {
            const box = await page.locator (selector).first().boundingBox();
            assert.ok (box && box.width > 0 && box.height > 0, `${selector} has no area`);

            const x = box.x + box.width / 2;
            const y = box.y + box.height / 2;
            await page.mouse.click (x, y);

            const hit = await page.evaluate (([selector, x, y]) =>
            {
                const covering = document.querySelector (selector);
                const target = window.clickTargets.pop();
                const beneath = document.elementFromPoint (x, y);
                return {
                    targetIsCovering: covering === target || covering.contains (target),
                    beneathIsCovering: covering === beneath || covering.contains (beneath),
                };
            }, [selector, x, y]);

            assert.deepEqual (hit, { targetIsCovering: false, beneathIsCovering: false }, `${selector} caught the pointer`);
        }

        await page.close();
    });

    test ("the footer sits 6px above the bottom edge, the version 4px right of the company name", async () =>
    {
        const { page } = await session.openPage();

        const footer = await page.evaluate (() =>
        {
            const panel = document.querySelector (".plugin-container");
            const inside = panel.getBoundingClientRect().bottom - panel.clientTop;
            const brand = document.querySelector (".footer-brand");
            const [company, version] = brand.children;
            return {
                bottomGap: Math.round (inside - brand.getBoundingClientRect().bottom),
                width: brand.getBoundingClientRect().width === panel.clientWidth,
                versionGap: Math.round (version.getBoundingClientRect().left - company.getBoundingClientRect().right),
            };
        });

        assert.deepEqual (footer, { bottomGap: 6, width: true, versionGap: 4 });
        await page.close();
    });

    test ("a click on the knob's motif starts a drag of the knob", async () =>
    {
        const { page } = await session.openPage();
        const box = await page.locator ("#depthKnob").boundingBox();

        await page.mouse.move (box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.up();
        await settle (page);

        assert.deepEqual (await editorRecord (page, "gestures"), [{ id: "depth", phase: "begin" }, { id: "depth", phase: "end" }]);
        await page.close();
    });
});

describe ("serving", () =>
{
    test ("the page asks only for the paths the editor serves, and for nothing the editor lacks", async () =>
    {
        const { page, pageErrors, consoleMessages } = await session.openPage();

        const served = new Set (["/", "/index.html", "/js/juce/index.js", "/js/juce/check_native_interop.js",
                                 "/img/paper.jpg", "/img/carrot.png", "/modules/preset-manager.js"]);
        // Chromium asks for a site icon on its own; the editor answers it as not found.
        const unexpected = session.server.requests.filter ((url) => ! served.has (url) && url !== "/favicon.ico");

        assert.deepEqual (unexpected, []);

        for (const url of ["/", "/js/juce/index.js", "/js/juce/check_native_interop.js", "/modules/preset-manager.js", "/img/paper.jpg", "/img/carrot.png"])
            assert.ok (session.server.requests.includes (url), `the page never asked for ${url}`);

        // No relay or native function that the editor does not offer, and no other complaint;
        // the pictures may be missing here, which the browser reports as failed loads.
        const complaints = consoleMessages
            .filter ((m) => m.type() === "error" || m.type() === "warning")
            .filter ((m) => ! m.text().startsWith ("Failed to load resource"))
            .map ((m) => m.text());

        assert.deepEqual (complaints, []);
        assert.deepEqual (pageErrors, []);
        await page.close();
    });
});

describe ("screenshots", () =>
{
    test ("of the default page and of the open preset list", async () =>
    {
        const { page } = await session.openPage();
        const dir = artefactDir();

        await page.screenshot ({ path: path.join (dir, "page-default.png") });

        await page.click ("#presetName");
        await settle (page);
        await page.mouse.move (300, 395);
        await page.screenshot ({ path: path.join (dir, "page-preset-list.png") });

        console.log (`screenshots in ${dir}`);
        await page.close();
    });
});
