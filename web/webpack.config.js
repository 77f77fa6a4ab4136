// SPDX-License-Identifier: MIT
// One entry per component plus the page itself and a single runtime chunk: exactly the bundles
// the program installs. `dependOn` keeps shared code in one place (Lit in `input`, the number
// helpers in `arb_and_log`) instead of copying it into every bundle.
const path = require('node:path');
const HtmlWebpackPlugin = require('html-webpack-plugin');
const MinimizerPlugin = require('minimizer-webpack-plugin');

const component = (name, dependOn = ['input']) => ({
  import: `./src/components/${name}/${name}.ts`,
  dependOn,
});

// The fonts load beside the scripts instead of after theme.ts has added their @font-face rules.
class PreloadFonts {
  apply(compiler) {
    compiler.hooks.compilation.tap('PreloadFonts', (compilation) => {
      HtmlWebpackPlugin.getHooks(compilation).alterAssetTagGroups.tap('PreloadFonts', (data) => {
        const fonts = compilation
          .getAssets()
          .filter((a) => a.name.endsWith('.ttf'))
          .map((a) =>
            HtmlWebpackPlugin.createHtmlTagObject('link', {
              rel: 'preload',
              href: a.name,
              as: 'font',
              type: 'font/ttf',
              crossorigin: true,
            }),
          );
        data.headTags.push(...fonts);
        return data;
      });
    });
  }
}

const page = (argv) => ({
  mode: argv.mode ?? 'production',
  context: __dirname,
  entry: {
    arb_and_log: './src/lib/arb_and_log.ts',
    input: './src/components/input/input.ts',
    numericInput: component('numericInput', ['input', 'arb_and_log']),
    checkbox: component('checkbox'),
    dropdown: component('dropdown'),
    radioButton: component('radioButton'),
    darkModeSwitch: component('darkModeSwitch'),
    expander: component('expander'),
    tabs: component('tabs'),
    index: {
      import: './src/index.ts',
      dependOn: [
        'arb_and_log',
        'input',
        'numericInput',
        'checkbox',
        'dropdown',
        'radioButton',
        'darkModeSwitch',
        'expander',
        'tabs',
      ],
    },
  },
  output: {
    path: path.resolve(__dirname, 'dist'),
    filename: '[name].bundle.js',
    assetModuleFilename: '[contenthash:20][ext]',
    hashFunction: 'md4',
    // Relative, so the page works from a file path as well as from the program's server.
    publicPath: '',
    clean: true,
  },
  devtool: 'source-map',
  resolve: { extensions: ['.ts', '.js'] },
  module: {
    rules: [
      { test: /\.ts$/, loader: 'ts-loader', exclude: /node_modules/ },
      { test: /\.png$/, type: 'asset/resource' },
      {
        test: /\.ttf$/,
        type: 'asset/resource',
        use: path.resolve(__dirname, 'fontSubsetLoader.js'),
      },
      // Style sheets of libraries, as text for the shadow roots that use them.
      { test: /\.css$/, type: 'asset/source' },
    ],
  },
  optimization: {
    runtimeChunk: 'single',
    // Licence comments stay in the bundle they belong to rather than in extra .LICENSE.txt files.
    minimizer: [
      new MinimizerPlugin({
        minify: MinimizerPlugin.terserMinify,
        extractComments: false,
        minimizerOptions: { compress: { passes: 2 }, format: { comments: /@license/ } },
      }),
    ],
    splitChunks: false,
  },
  performance: { hints: false },
  plugins: [
    new HtmlWebpackPlugin({ template: './src/index.html', scriptLoading: 'defer', inject: 'head' }),
    new PreloadFonts(),
  ],
});

// The static site (scripts/site) adds the WebAssembly core's worker and the service worker,
// scripts of their own beside the page's; `outputPath` is the site's folder.
const site = (argv, outputPath) => ({
  mode: argv.mode ?? 'production',
  context: __dirname,
  target: 'webworker',
  entry: { 'core-worker': './src/core/worker.ts', 'service-worker': './src/core/serviceWorker.ts' },
  output: { path: outputPath, filename: '[name].js', hashFunction: 'md4' },
  devtool: 'source-map',
  resolve: { extensions: ['.ts', '.js'] },
  module: { rules: [{ test: /\.ts$/, loader: 'ts-loader', exclude: /node_modules/ }] },
  optimization: { minimizer: page(argv).optimization.minimizer },
  performance: { hints: false },
});

module.exports = (env, argv) => {
  if (!env.site) return page(argv);
  const outputPath = path.resolve(env.site);
  const pageConfig = page(argv);
  pageConfig.output = { ...pageConfig.output, path: outputPath, clean: false };
  return [pageConfig, site(argv, outputPath)];
};
