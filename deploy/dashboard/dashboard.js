// The studio's dashboard: runs the queries of queries.sql through the read-only ClickHouse
// location beside this page (clickhouse/), shows each answer as a table (the numbers) and a chart.
// When every panel is drawn, <body data-state> is "ready" (or "error", with the reason in #status).
'use strict';

// Panels drawn as a chart, by key: the chart type and the columns that are series.
const kCharts = {
    funnel: { type: 'bar', series: ['plays', 'completions', 'failures', 'retries'] },
    sessions: { type: 'bar', series: ['sessions'] },
    ads: { type: 'bar', series: ['impressions'], horizontal: true },
    daily: { type: 'bar', series: ['claims'] },
    heroes: { type: 'bar', series: ['purchases'] },
    shards: { type: 'bar', series: ['events'] },
};
const kColours = ['#2f6fdf', '#2fa84f', '#df4f2f', '#b07cdf'];

// "-- panel: KEY | TITLE" … ";" blocks of queries.sql.
function ParsePanels(text) {
    const panels = [];
    let current = null;
    for (const line of text.split('\n')) {
        const header = line.match(/^-- panel: ([a-z]+) \| (.+)$/);
        if (header) {
            current = { key: header[1], title: header[2], sql: '' };
        } else if (line.trim() === ';') {
            if (current) panels.push(current);
            current = null;
        } else if (current && !line.startsWith('--')) {
            current.sql += line + '\n';
        }
    }
    return panels;
}

async function Query(location, sql) {
    const answer = await fetch(location + '?query=' + encodeURIComponent(sql + 'FORMAT JSONCompact'));
    const text = await answer.text();
    if (!answer.ok) throw new Error('query refused (' + answer.status + '): ' + text.trim().slice(0, 300));
    const json = JSON.parse(text);
    // 64-bit counts arrive as strings: every column but names and dates is a number.
    const numeric = json.meta.map(m => /^(U?Int|Float)/.test(m.type));
    return {
        columns: json.meta.map(m => m.name),
        rows: json.data.map(row => row.map((v, i) => (numeric[i] ? Number(v) : v))),
    };
}

function Element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
}

function DrawPanel(key, title, result) {
    const section = Element('section', { class: 'panel', id: 'panel-' + key });
    section.appendChild(Element('h2', {}, title));
    const chart = kCharts[key];
    if (chart && result.rows.length > 0) {
        const holder = Element('div', { class: 'chart' });
        const canvas = Element('canvas');
        holder.appendChild(canvas);
        section.appendChild(holder);
        new Chart(canvas, {
            type: chart.type,
            data: {
                labels: result.rows.map(r => String(r[0])),
                datasets: chart.series.map((name, n) => ({
                    label: name,
                    data: result.rows.map(r => r[result.columns.indexOf(name)]),
                    backgroundColor: kColours[n % kColours.length],
                })),
            },
            options: {
                animation: false,
                responsive: true,
                maintainAspectRatio: false,
                indexAxis: chart.horizontal ? 'y' : 'x',
                scales: { [chart.horizontal ? 'x' : 'y']: { beginAtZero: true, ticks: { precision: 0 } } },
            },
        });
    }
    const table = Element('table', { 'data-panel': key });
    const head = Element('tr');
    for (const c of result.columns) head.appendChild(Element('th', {}, c));
    table.appendChild(head);
    for (const row of result.rows) {
        const tr = Element('tr');
        for (const v of row) tr.appendChild(Element('td', {}, String(v)));
        table.appendChild(tr);
    }
    if (result.rows.length === 0) section.appendChild(Element('p', { class: 'empty' }, 'No events yet.'));
    section.appendChild(table);
    document.getElementById('panels').appendChild(section);
}

async function Main() {
    const status = document.getElementById('status');
    try {
        const answer = await fetch('queries.sql');
        if (!answer.ok) throw new Error('queries.sql: ' + answer.status);
        const panels = ParsePanels(await answer.text());
        for (const panel of panels) DrawPanel(panel.key, panel.title, await Query('clickhouse/', panel.sql));
        // Where the rows are: each shard's own table, read from that shard.
        const shards = { columns: ['shard', 'events'], rows: [] };
        for (const n of [1, 2]) {
            const r = await Query('clickhouse/shard' + n + '/', 'SELECT count() AS events FROM hr.events FINAL\n');
            shards.rows.push([n, r.rows[0][0]]);
        }
        DrawPanel('shards', 'Events per shard', shards);
        status.textContent = 'Read ' + new Date().toISOString();
        document.body.dataset.state = 'ready';
    } catch (error) {
        status.textContent = 'Error: ' + error.message;
        document.body.dataset.state = 'error';
    }
}

Main();
